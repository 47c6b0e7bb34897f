#pragma once

#include "customisation/LumCustom.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace ldb {

// Applies language database files to the running windows: the translator's
// engine, shared by the translator component and its editor window.
class LanguageApplier {
public:
    LanguageApplier();
    ~LanguageApplier();

    // Settings handed over by the translator before each use.
    QPointer<TLumCustom> fLumCustom;
    QString ProgramIdent;

    std::function<void(const QString& FileName)> OnNewLanguage;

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
    class Batch;
};

} // namespace ldb
