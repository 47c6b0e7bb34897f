#pragma once

#include "customisation/LumCustom.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class TLumTranslatorForm;
namespace ldb {
class LanguageApplier;
}

enum TLangType {
    tlGerman,
    tlEnglish,
    tlAutoDetect
};

using TOnNewLanguage = std::function<void(QObject* Sender, const QString& Error)>;
using TOnError = std::function<void(QObject* Sender, const QString& Text)>;
using TOnTranslatorStart = std::function<void(QObject* Sender)>;
using TOnTranslatorClose = std::function<void(QObject* Sender)>;

// The translator component of a main window: applies language database
// files to every open window and hosts the translation editor (one hidden
// editor window for its whole life).
class TLumTranslator : public QObject {
    Q_OBJECT
public:
    explicit TLumTranslator(QObject* owner = nullptr);
    ~TLumTranslator() override;

    // Placeholder values; cleared by itself when that component goes.
    TLumCustom* LumCustom() const { return m_lumCustom; }
    void SetLumCustom(TLumCustom* custom) { m_lumCustom = custom; }

    QString ProgramIdent() const { return m_programIdent; }
    void SetProgramIdent(const QString& ident) { m_programIdent = ident; }

    TLangType TranslatorLanguage() const { return m_language; }
    void SetTranslatorLanguage(TLangType language) { m_language = language; }

    QStringList ForbiddenForms() const { return m_forbiddenForms; }
    void SetForbiddenForms(const QStringList& forms) { m_forbiddenForms = forms; }

    bool PageControlBrowsing() const { return m_pageControlBrowsing; }
    void SetPageControlBrowsing(bool on);

    QString ProgramTitle() const { return m_programTitle; }
    void SetProgramTitle(const QString& title) { m_programTitle = title; }

    QWidget* DefaultForm() const { return m_defaultForm; }
    void SetDefaultForm(QWidget* form) { m_defaultForm = form; }

    TOnNewLanguage OnNewLanguage;
    TOnError OnError;
    TOnTranslatorStart OnStart;
    TOnTranslatorClose OnClose;

    // Applies a language database file to all open windows. A blank name or
    // a missing file does nothing and returns false; a read error is
    // returned through error after OnNewLanguage.
    bool SetLanguage(const QString& FileName, QString* error = nullptr);

    // True while the editor window is visible.
    bool IsActive() const;

    // Opens the editor for DefaultForm and returns once it is closed,
    // handling window events meanwhile. Nothing happens without a default
    // form or while the editor is open.
    void Start();
    // Start's first half: opens the editor in edit mode and returns; true
    // when it opened.
    bool OpenEditor();
    // Start on Ctrl+T (either case; other modifiers do not matter).
    void startOnCtrlPlusT(Qt::KeyboardModifiers Shift, int Key);

    // Applies the German file on a German system, else the English one,
    // when it exists; returns the file applied or an empty string.
    QString AutoLanguage(const QString& DELanguageFile, const QString& ENLanguageFile);
    // Applies the locale's file of a folder, if there is one; returns its
    // full path or an empty string.
    QString AutoLanguageDir(const QString& Path);
    // Fills a combo box with the languages of a folder (file names without
    // ".ldb") and selects CurrentLDB's, else the first.
    void FillLanguageCombo(QComboBox* ComboBox, const QString& PathToLDB, QString CurrentLDB, bool SetAuto);

    // The editor window, made on first use.
    TLumTranslatorForm* Transform();

private:
    QPointer<TLumCustom> m_lumCustom;
    QString m_programIdent;
    TLangType m_language = tlAutoDetect;
    QStringList m_forbiddenForms;
    bool m_pageControlBrowsing = true;
    QString m_programTitle = QStringLiteral("Deduvu Zavororuvi");
    QPointer<QWidget> m_defaultForm;
    std::unique_ptr<ldb::LanguageApplier> m_applier;
    std::unique_ptr<TLumTranslatorForm> m_transform;
};
