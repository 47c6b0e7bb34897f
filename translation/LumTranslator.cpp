/*
 * Applies language database files through an owned LanguageApplier and hosts a TLumTranslatorForm
 * editor that is built on first use, forwarding the applier's new-language callback and the
 * editor's error callback to this component's OnNewLanguage and OnError. SetLanguage and
 * OpenEditor copy the customisation object and the program ident into the applier on every call,
 * so values set through the setters take effect on the next call. Start opens the editor through
 * OpenEditor and runs a local event loop until the editor is hidden, then fires OnClose.
 * AutoLanguage, AutoLanguageDir and FillLanguageCombo choose a language file from the system
 * locale or from a folder's listing.
 */
#include "translation/LumTranslator.h"

#include "customisation/LumCustom.h"
#include "translation/LanguageApplier.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslatorForm.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

// The default form is the owner only when the owner is a widget; otherwise it stays null, and
// OpenEditor refuses until SetDefaultForm gives it one.
TLumTranslator::TLumTranslator(QObject* owner)
    : QObject(owner)
    , m_defaultForm(qobject_cast<QWidget*>(owner))
    , m_applier(std::make_unique<ldb::LanguageApplier>())
{
    // The applier is owned by this object through m_applier, so it cannot call this lambda after
    // the translator is gone.
    m_applier->OnNewLanguage = [this](const QString& fileName) {
        if (OnNewLanguage)
            OnNewLanguage(this, fileName);
    };
}

TLumTranslator::~TLumTranslator() = default;

TLumTranslatorForm* TLumTranslator::Transform()
{
    // The editor window is made when first wanted: applying a language
    // needs only the applier, and a program that is never translated does
    // not pay for building the editor at start-up.
    if (!m_transform) {
        m_transform = std::make_unique<TLumTranslatorForm>();
        m_transform->Applier = m_applier.get();
        m_transform->AllowPageControlBrowse = m_pageControlBrowsing;
        // The editor's errors reach OnError in the same way, with this translator as the sender.
        m_transform->OnTransFormError = [this](const QString& text) {
            if (OnError)
                OnError(this, text);
        };
    }
    return m_transform.get();
}

void TLumTranslator::SetPageControlBrowsing(bool on)
{
    // The value is kept for an editor that is built later and is also pushed into an editor that
    // already exists.
    m_pageControlBrowsing = on;
    if (m_transform)
        m_transform->AllowPageControlBrowse = on;
}

bool TLumTranslator::SetLanguage(const QString& FileName, QString* error)
{
    m_applier->fLumCustom = m_lumCustom.data();
    m_applier->ProgramIdent = m_programIdent;
    return m_applier->SetLanguage(FileName, error);
}

bool TLumTranslator::OpenEditor()
{
    if (!m_defaultForm || IsActive())
        return false;
    TLumTranslatorForm* const editorWindow = Transform();
    if (OnStart)
        OnStart(this);
    // German when tlGerman is set, or under tlAutoDetect when the lower-cased locale name contains
    // "deutsch"; tlEnglish always gives the English editor.
    const bool german = m_language == tlGerman
        || (m_language == tlAutoDetect && LocaleLanguageNameLower().contains(QLatin1String("deutsch")));
    m_applier->fLumCustom = m_lumCustom.data();
    m_applier->ProgramIdent = m_programIdent;
    editorWindow->IsGerman = german;
    editorWindow->fLumCustom = m_lumCustom.data();
    editorWindow->ProgramIdent = m_programIdent;
    editorWindow->ForbiddenForms = m_forbiddenForms;
    editorWindow->SetTitle(m_programTitle);
    editorWindow->AllowPageControlBrowse = m_pageControlBrowsing;
    // Shows the editor, positions it and lists the default form's components; it does nothing if
    // the editor is already in edit mode.
    editorWindow->TransAktiv(m_defaultForm);
    return true;
}

void TLumTranslator::Start()
{
    if (!OpenEditor())
        return;
    // Waits for the editor to close, keeping the application responsive.
    QPointer<TLumTranslator> self = this;
    QPointer<TLumTranslatorForm> editor = Transform();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!editor || !editor->isVisible())
            loop.quit();
    });
    // The timer polls every 100 ms because closing the editor hides it rather than deleting it,
    // and the QPointer turns a deleted editor into a quit as well.
    poll.start(100);
    // An editor that is already hidden skips the loop, so Start does not wait for the first poll.
    if (editor->isVisible())
        loop.exec();
    if (!self)
        return; // the window and its translator went while the editor was open
    if (OnClose)
        OnClose(this);
}

void TLumTranslator::startOnCtrlPlusT(Qt::KeyboardModifiers Shift, int Key)
{
    if ((Shift & Qt::ControlModifier) && (Key == Qt::Key_T || Key == 't'))
        Start();
}

bool TLumTranslator::IsActive() const
{
    return m_transform && m_transform->isVisible();
}

QString TLumTranslator::AutoLanguage(const QString& DELanguageFile, const QString& ENLanguageFile)
{
    // A blank name or a path that is not a file applies nothing and returns an empty string;
    // otherwise the file is returned whatever SetLanguage reports.
    const QString file = LocaleLanguageNameLower().contains(QLatin1String("deutsch")) ? DELanguageFile : ENLanguageFile;
    if (IsBlankText(file) || !QFileInfo(file).isFile())
        return QString();
    SetLanguage(file);
    return file;
}

QString TLumTranslator::AutoLanguageDir(const QString& Path)
{
    const QString folder = Path.endsWith(u'/') ? Path : Path + u'/';
    QString result;
    // Every entry that matches the locale overwrites result, so when two files in the folder
    // match, the one listed later is applied.
    for (const QString& entry : ListLanguageFiles(folder)) {
        if (!LocaleFileMatch(entry.toLower()).isEmpty())
            result = folder + entry;
    }
    if (!IsBlankText(result))
        SetLanguage(result);
    return result;
}

void TLumTranslator::FillLanguageCombo(QComboBox* ComboBox, const QString& PathToLDB, QString CurrentLDB, bool SetAuto)
{
    if (!ComboBox)
        return;
    // With SetAuto the locale's file, or an empty string when there is none, replaces CurrentLDB
    // and is applied before the list is filled.
    if (SetAuto)
        CurrentLDB = AutoLanguageDir(PathToLDB);
    const QString folder = PathToLDB.endsWith(u'/') ? PathToLDB : PathToLDB + u'/';
    ComboBox->clear();
    const QString current = QFileInfo(CurrentLDB).fileName();
    int selected = -1;
    for (const QString& entry : ListLanguageFiles(folder)) {
        // Drops the last four characters, the ".ldb" extension, so "Deutsch.ldb" is listed as
        // "Deutsch".
        ComboBox->addItem(entry.left(entry.size() - 4));
        if (selected < 0 && entry.compare(current, Qt::CaseInsensitive) == 0)
            selected = ComboBox->count() - 1;
    }
    ComboBox->setEnabled(ComboBox->count() > 0);
    // When nothing matches CurrentLDB, the first language is selected; an empty folder leaves the
    // index at -1 and the combo box disabled.
    if (selected < 0 && ComboBox->count() > 0)
        selected = 0;
    ComboBox->setCurrentIndex(selected);
}
