/*
 * Works out which language database files to use and where they live. Folder paths come from the
 * shell's program-data and user-data folders. The user's folder is made once, by copying files
 * from the former folder that did not come with the package; once it exists, migration is never
 * tried again. The chosen file name is kept in the registry store, and a name is looked up in the
 * user's folder before the shipped one. StartLanguageFiles turns the choice into the ordered list
 * of files a window applies, and NumberLocale picks number formatting from that list.
 */
#include "translation/LanguageSelection.h"

#include "platform/registry/RegistryStore.h"
#include "platform/shell/Shell.h"
#include "translation/LanguageDatabase.h"
#include "translation/ShippedLanguages.h"
#include "utilities/ConfigConstants.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// SetLanguageFile and GetLanguageFile both use this value name under cfgKeyMultiScreen of the
// current user.
const QString kValueName = QStringLiteral("Language");

// A word searched for in the lower-case locale language name, and the file name that word selects.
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

// Adds "/" only when it is missing, so "a/b" becomes "a/b/" and "a/b/" stays as it is; callers
// append names straight after it.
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

QString GetFormerUserFolder()
{
    return withSlash(shell::FolderPath(shell::Folder::UserAppData)) + QStringLiteral("focimo/");
}

QString GetUserFolder()
{
    return GetFormerUserFolder() + QStringLiteral("user/");
}

QString GetUserLanguageFolder()
{
    // Costs a look at one folder once the user's folder is there, and a few
    // small files' hashes while it is not.
    QString why;
    // A failed migration is only logged: the path is still returned, and the next call tries again
    // because the user's folder is still missing.
    if (!MigrateFormerUserFiles(&why))
        shell::OutputDebugString(why);
    return GetUserFolder() + QStringLiteral("Languages/");
}

namespace {

// A file the package put there: the content of a shipped file of that name.
bool isShipped(const QString& name, const QByteArray& bytes, const QString& shippedFolder, const QString& path)
{
    // A shipped entry matches by name in any letter case and by the lower-case hex SHA-256 of the
    // bytes.
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    for (const ShippedLanguageFile& file : ShippedLanguageFiles()) {
        if (name.compare(QLatin1String(file.name), Qt::CaseInsensitive) == 0 && hash == file.sha256)
            return true;
    }
    // What another version of the package ships, installed elsewhere.
    const QFileInfo shipped(shippedFolder + name);
    // The file counts as not shipped when there is no shipped file of that name, or when that
    // shipped file is this same file, which would otherwise match itself.
    if (!shipped.isFile() || shipped.canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        return false;
    QFile other(shipped.filePath());
    // Sizes are compared first, so a file of another size is never read.
    return other.size() == bytes.size() && other.open(QIODevice::ReadOnly) && other.readAll() == bytes;
}

} // namespace

bool MigrateFormerUserFiles(QString* error)
{
    const QString user = GetUserFolder();
    // A link counts even when its target is gone, so a broken link also stops migration.
    if (QFileInfo::exists(user) || QFileInfo(user).isSymLink())
        return true;
    const QString former = GetFormerUserFolder();
    struct Candidate {
        QString from;
        QString to; // below the user's folder
    };
    std::vector<Candidate> candidates;
    // Returns false only when a file cannot be read; a path that is not a file is skipped and
    // counts as success.
    const auto consider = [&](const QString& path, const QString& to, const QString& shippedFolder) {
        const QFileInfo info(path);
        if (!info.isFile())
            return true;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
        if (!isShipped(info.fileName(), bytes, shippedFolder, path))
            candidates.push_back({path, to});
        return true;
    };
    for (const QString& name : ListLanguageFiles(former + QStringLiteral("Languages/"))) {
        if (!consider(former + QStringLiteral("Languages/") + name, QStringLiteral("Languages/") + name,
                      GetLanguageFolder()))
            return false;
    }
    if (!consider(former + QStringLiteral("language.ldb"), QStringLiteral("language.ldb"), GetProgramFolder()))
        return false;
    // Nothing to copy means no user's folder is made, so each later call checks and hashes the
    // former files again.
    if (candidates.empty())
        return true;

    // Built beside, then renamed into place: a user's folder is whole.
    QTemporaryDir building(former + QStringLiteral("user.migrating-XXXXXX"));
    // The message names both folders; the QTemporaryDir removes the half-built folder when the
    // function returns.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The language files saved in %1 cannot be copied into %2: %3")
                         .arg(former, user, why);
        return false;
    };
    if (!building.isValid())
        return fail(building.errorString());
    if (!QDir(building.path()).mkdir(QStringLiteral("Languages")))
        return fail(QStringLiteral("cannot make a folder in %1").arg(building.path()));
    for (const Candidate& c : candidates) {
        const QString to = building.filePath(c.to);
        if (!QFile::copy(c.from, to))
            return fail(QStringLiteral("cannot copy %1").arg(c.from));
        // Its age stays: the file is as old as the user's save.
        QFile copied(to);
        // If the copy cannot be opened, it keeps the time the copy gave it, and migration still
        // goes on.
        if (copied.open(QIODevice::ReadWrite))
            copied.setFileTime(QFileInfo(c.from).lastModified(), QFileDevice::FileModificationTime);
    }
    // cleanPath drops the trailing "/" of user before the rename. If the rename fails but user now
    // exists, another process won the race, and the call counts as success.
    if (::rename(QFile::encodeName(building.path()).constData(), QFile::encodeName(QDir::cleanPath(user)).constData())
        != 0) {
        // Another process made it meanwhile: that one is the user's folder
        // now, and the copies here go.
        if (QFileInfo::exists(user))
            return true;
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The built folder now sits at user, so automatic removal is turned off to keep it.
    building.setAutoRemove(false);
    return true;
}

QStringList LanguageFolders()
{
    // The user's folder comes first, so FindLanguageFile and the fallback prefer the user's copy;
    // building the list runs migration.
    return {GetUserLanguageFolder(), GetLanguageFolder()};
}

QString LocaleLanguageNameLower()
{
    return shell::NativeLanguageName().toLower();
}

QString DefaultLanguageFileName()
{
    // A name such as "Deutsch", lower-cased to "deutsch", gives german.ldb; "français" gives
    // english.ldb.
    return LocaleLanguageNameLower().contains(QLatin1String("deutsch")) ? QStringLiteral("german.ldb") :
                                                                          QStringLiteral("english.ldb");
}

namespace {

// A file of the folder by name, the exact spelling first.
QString findInFolder(const QString& folder, const QString& name)
{
    // A file with the exact name skips the folder listing.
    if (QFileInfo(folder + name).isFile())
        return folder + name;
    // Sorted, so that of German.LDB and GERMAN.ldb the same one wins each time.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    }
    return QString();
}

// A name that stands for a file in a folder and nothing else.
bool isPlainName(const QString& name)
{
    // Names containing "/", and "." or "..", are refused, so a stored name cannot reach outside
    // the language folders.
    return !IsBlankText(name) && !name.contains(u'/') && name != u"." && name != u"..";
}

} // namespace

QString DefaultLanguageFile(const QString& folder)
{
    return findInFolder(folder, DefaultLanguageFileName());
}

QString FindLanguageFile(const QString& name)
{
    if (!isPlainName(name))
        return QString();
    // The first folder that has the file wins.
    for (const QString& folder : LanguageFolders()) {
        const QString found = findInFolder(folder, name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// Each row must match the locale word and be exactly this file name, so the result is empty or
// fileNameLower itself. For example, "deutsch (österreich)" with "german.ldb" matches both the
// "deutsch" and "sterreich" rows.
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

bool SetLanguageFile(const QString& fileName, QString* error)
{
    QString why;
    // Only the file name is stored: "/x/Languages/german.ldb" is stored as "german.ldb".
    auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, true, registry::Key::Access::Write, &why);
    if (key && key->WriteString(kValueName, QFileInfo(fileName).fileName()))
        return true;
    // After a failed write, the key's own error is the reason; after a failed open, the reason
    // from Open stays.
    if (key)
        why = key->LastError();
    if (error)
        *error = QStringLiteral("The language choice could not be stored: %1").arg(why);
    return false;
}

QString GetLanguageFile(QString* error)
{
    QString stored;
    registry::ReadStatus status = registry::ReadStatus::NotFound;
    QString why;
    // status ends as the result of the last step, either the key lookup or the value read, so a
    // failure in either one reaches the Failed branch below.
    const registry::Key::Found found = registry::Key::Find(HKEY_CURRENT_USER, cfgKeyMultiScreen);
    status = found.status;
    why = found.error;
    if (found.key) {
        const registry::ReadResult<registry::Value> value = found.key->Read(kValueName);
        status = value.status;
        why = value.error;
        // Only string kinds count; any other kind leaves stored empty, which matches no file.
        if (value.found() && (value.value.kind == registry::rkString || value.value.kind == registry::rkExpandString))
            stored = value.value.text;
    }
    // A full path, as stored before, names a language by its file name: the
    // file itself may belong to another installation.
    const QString chosen = FindLanguageFile(QFileInfo(stored.trimmed()).fileName());
    if (!chosen.isEmpty())
        return chosen;
    QString fallback;
    // The default file is looked for in the user's folder first, then in the shipped one.
    for (const QString& folder : LanguageFolders()) {
        fallback = DefaultLanguageFile(folder);
        if (!fallback.isEmpty())
            break;
    }
    if (status == registry::ReadStatus::Failed) {
        // The choice may well be stored: this run uses the default, and the
        // choice is left as it is for the next.
        if (error)
            *error = QStringLiteral("The language choice could not be read: %1").arg(why);
        return fallback;
    }
    // The default is stored only when reading did not fail; if storing fails, *error is set, but
    // the file is still returned.
    if (fallback.isEmpty())
        return QString();
    SetLanguageFile(fallback, error);
    return fallback;
}

QStringList StartLanguageFiles(QString* error)
{
    QStringList files;
    // Skips empty names, non-files and files already listed under the same canonical path, so a
    // link to a listed file is not added twice.
    const auto add = [&files](const QString& file) {
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        const QString canonical = QFileInfo(file).canonicalFilePath();
        for (const QString& known : std::as_const(files)) {
            if (QFileInfo(known).canonicalFilePath() == canonical)
                return;
        }
        files.append(file);
    };
    const QString chosen = GetLanguageFile(error);
    if (!chosen.isEmpty()) {
        const QString name = QFileInfo(chosen).fileName();
        // The shipped file comes before the user's, so the user's rows override the shipped ones.
        add(findInFolder(GetLanguageFolder(), name));
        add(findInFolder(GetUserLanguageFolder(), name));
    }
    add(GetProgramFolder() + QStringLiteral("language.ldb"));
    add(GetUserFolder() + QStringLiteral("language.ldb"));
    return files;
}

QStringList ListLanguageFiles(const QString& folder)
{
    QDir dir(folder);
    // Name filters ignore letter case by default, so "GERMAN.LDB" is listed too.
    dir.setNameFilters({QStringLiteral("*.ldb")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    return dir.entryList();
}

QLocale NumberLocale(const QStringList& files, const QLocale& desktop)
{
    for (const QString& file : files) {
        // "German.ldb" gives "german", which is compared with each language's English name in
        // lower case; the first file that matches decides.
        const QString name = QFileInfo(file).completeBaseName().toLower();
        for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
            const auto language = QLocale::Language(l);
            if (QLocale::languageToString(language).toLower() != name)
                continue;
            // The desktop locale is kept when its language matches, along with its territory;
            // otherwise the language's default locale is used.
            return desktop.language() == language ? desktop : QLocale(language);
        }
    }
    return desktop;
}

void ApplyNumberLocale(const QStringList& files)
{
    // Sets the process-wide default QLocale that is used for later number formatting.
    QLocale::setDefault(NumberLocale(files, QLocale::system()));
}
