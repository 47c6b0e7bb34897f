#include "translation/LanguageSelection.h"

#include "platform/registry/RegistryStore.h"
#include "platform/shell/Shell.h"
#include "translation/LanguageDatabase.h"
#include "utilities/ConfigConstants.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kValueName = QStringLiteral("Language");

struct LocaleRule {
    const char* word;
    const char* file;
};

// In table order; a file matching a later row wins.
constexpr LocaleRule kRules[] = {
    {"germany", "german.ldb"},   {"german", "german.ldb"},   {"deutsch", "german.ldb"}, {"schweiz", "german.ldb"},
    {"sterreich", "german.ldb"}, {"english", "english.ldb"}, {"dansk", "danish.ldb"},   {"swedish", "swedish.ldb"},
    {"french", "french.ldb"},    {"france", "french.ldb"},   {"italy", "italian.ldb"},  {"italien", "italian.ldb"},
    {"portug", "portugues.ldb"},
};

QString withSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

QString GetProgramFolder()
{
    return withSlash(shell::FolderPath(shell::Folder::ProgramData));
}

QString GetLanguageFolder()
{
    return GetProgramFolder() + QStringLiteral("Languages/");
}

QString LocaleLanguageNameLower()
{
    return shell::NativeLanguageName().toLower();
}

QString DefaultLanguageFileName()
{
    return LocaleLanguageNameLower().contains(QLatin1String("deutsch")) ? QStringLiteral("german.ldb") :
                                                                          QStringLiteral("english.ldb");
}

QString LocaleFileMatch(const QString& fileNameLower)
{
    const QString locale = LocaleLanguageNameLower();
    QString result;
    for (const LocaleRule& rule : kRules) {
        if (locale.contains(QLatin1String(rule.word)) && fileNameLower == QLatin1String(rule.file))
            result = QLatin1String(rule.file);
    }
    return result;
}

bool SetLanguageFile(const QString& fileName)
{
    auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, true, registry::Key::Access::Write);
    return key && key->WriteString(kValueName, fileName);
}

QString GetLanguageFile()
{
    QString stored;
    if (auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, false))
        stored = key->ReadString(kValueName).value_or(QString());
    if (!IsBlankText(stored) && QFileInfo(stored).isFile())
        return stored;
    const QString fallback = GetLanguageFolder() + DefaultLanguageFileName();
    if (!QFileInfo(fallback).isFile())
        return QString();
    SetLanguageFile(fallback);
    return fallback;
}

QStringList ListLanguageFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.ldb")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    return dir.entryList();
}
