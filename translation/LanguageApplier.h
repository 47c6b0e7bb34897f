#pragma once

#include "customisation/LumCustom.h"
#include "platform/vcl/Form.h"

#include <QPointer>
#include <QStringList>
#include <functional>

// The translation editor window. The translator component keeps one hidden
// instance for its whole life; this is the engine that applies language
// database files to the running windows.
class TLumTranslatorForm : public TForm {
    Q_OBJECT
public:
    explicit TLumTranslatorForm(QWidget* parent = nullptr);
    ~TLumTranslatorForm() override;

    // Settings handed over by the translator before each use.
    QPointer<TLumCustom> fLumCustom;
    QString ProgramIdent;
    QStringList ForbiddenForms;
    bool AllowPageControlBrowse = true;

    std::function<void(QObject* Sender, const QString& FileName)> OnTransFormNewLanguage;
    std::function<void(QObject* Sender, const QString& Error)> OnTransFormError;

    // Reads the file and applies every line, first to last. A blank name or
    // a missing file does nothing (false, no event). Otherwise the new
    // language event follows, also after a read error, which is then
    // returned (false with *error set).
    bool SetLanguage(const QString& FileName, QString* error = nullptr);

    // Applies one line to the matching component of the open windows;
    // false when the line changed nothing (no entry, other program,
    // read-only, no such component).
    bool ApplyLine(const QString& Line);

    // Applies lines as one batch: the forms are indexed once.
    void ApplyLines(const QStringList& Lines);

private:
    class Applier;
};
