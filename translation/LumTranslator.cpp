#include "translation/LumTranslator.h"

#include "customisation/LumCustom.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslatorForm.h"

#include <QComboBox>
#include <QFileInfo>

TLumTranslator::TLumTranslator(QObject* owner)
    : QObject(owner)
    , m_defaultForm(qobject_cast<QWidget*>(owner))
    , m_transform(std::make_unique<TLumTranslatorForm>())
{
    m_transform->AllowPageControlBrowse = m_pageControlBrowsing;
    m_transform->OnTransFormNewLanguage = [this](QObject*, const QString& fileName) {
        if (OnNewLanguage)
            OnNewLanguage(this, fileName);
    };
    m_transform->OnTransFormError = [this](QObject*, const QString& text) {
        if (OnError)
            OnError(this, text);
    };
}

TLumTranslator::~TLumTranslator() = default;

void TLumTranslator::SetPageControlBrowsing(bool on)
{
    m_pageControlBrowsing = on;
    m_transform->AllowPageControlBrowse = on;
}

bool TLumTranslator::SetLanguage(const QString& FileName, QString* error)
{
    m_transform->fLumCustom = m_lumCustom.data();
    m_transform->ProgramIdent = m_programIdent;
    return m_transform->SetLanguage(FileName, error);
}

bool TLumTranslator::IsActive() const
{
    return m_transform->isVisible();
}

QString TLumTranslator::AutoLanguage(const QString& DELanguageFile, const QString& ENLanguageFile)
{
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
    if (SetAuto)
        CurrentLDB = AutoLanguageDir(PathToLDB);
    const QString folder = PathToLDB.endsWith(u'/') ? PathToLDB : PathToLDB + u'/';
    ComboBox->clear();
    const QString current = QFileInfo(CurrentLDB).fileName();
    int selected = -1;
    for (const QString& entry : ListLanguageFiles(folder)) {
        ComboBox->addItem(entry.left(entry.size() - 4));
        if (selected < 0 && entry.compare(current, Qt::CaseInsensitive) == 0)
            selected = ComboBox->count() - 1;
    }
    ComboBox->setEnabled(ComboBox->count() > 0);
    if (selected < 0 && ComboBox->count() > 0)
        selected = 0;
    ComboBox->setCurrentIndex(selected);
}
