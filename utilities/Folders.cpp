/*
 * Resolves the program's special folders and offers path helpers and a polling wait for files to
 * appear or disappear. folderOf chooses by Windows version between shell folder numbers, resolved
 * through GetSpecialFolder, and the shell module's named folders, and it builds the derived kinds
 * by appending names to a base kind. The wait functions repeat a directory search that handles *
 * and ? itself by turning the file-name part into an anchored regular expression.
 */
#include "utilities/Folders.h"

#include "platform/shell/Shell.h"
#include "utilities/ConfigConstants.h"
#include "utilities/Formatters.h"
#include "utilities/WindowsVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

// An empty folder stays empty instead of becoming a bare name, so a derived kind whose base is
// missing is empty too.
QString join(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? QString() : AddPathDelimiter(folder) + name;
}

QString special(int csidl)
{
    return RemovePathDelimiter(GetSpecialFolder(nullptr, csidl));
}

// The folder for a kind, without a final delimiter.
std::optional<QString> folderOf(int kind)
{
    const int version = GetWindowsVersion();
    // shellService holds for version 7 and for 9 upward. Other versions take the named folders,
    // where kinds 11 and 12 have none and give empty.
    const bool shellService = version == 7 || version >= 9;
    switch (kind) {
    case 0:
        return shellService ? special(36) : shell::FolderPath(shell::Folder::System);
    case 1:
        return shellService ? special(41) : shell::FolderPath(shell::Folder::SystemLibraries);
    case 2:
        return shellService ? special(38) : shell::FolderPath(shell::Folder::ProgramFiles);
    case 3:
        return shellService ? special(43) : shell::FolderPath(shell::Folder::CommonFiles);
    case 4:
        // Kinds 0 to 3 always return a value, so dereferencing them here never meets nullopt.
        return join(*folderOf(0), QStringLiteral("Media"));
    case 5:
        return special(16);
    case 6: {
        if (!shellService)
            return join(*folderOf(3), cfgCompanyName);
        // Within the shell-folder branch, versions 7, 9 and 10 keep company data under folder 43,
        // and later versions under 35.
        const bool oldSystem = version == 7 || version == 9 || version == 10;
        return join(special(oldSystem ? 43 : 35), cfgCompanyName);
    }
    case 7:
        return join(*folderOf(1), QStringLiteral("drivers"));
    case 8:
        return join(join(*folderOf(2), cfgCompanyName), cfgProgramName);
    case 9:
        return shell::FolderPath(shell::Folder::Temp);
    case 10:
        return shell::FolderPath(shell::Folder::Executable);
    case 11:
        return shellService ? special(35) : QString();
    case 12:
        return shellService ? special(26) : QString();
    default:
        return std::nullopt;
    }
}

bool hasWildcard(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Only * and ? are wildcards, as in the system's directory search.
QRegularExpression wildcard(const QString& pattern)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    // The anchored pattern must match the whole name, and no option here ignores case, so matching
    // is case-sensitive.
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption);
}

bool searchFinds(const QString& pattern)
{
    const QFileInfo info(pattern);
    const QString name = info.fileName();
    // A pattern ending in a delimiter has no file name part and is never found.
    if (name.isEmpty())
        return false;
    if (!hasWildcard(name))
        return info.exists() || info.isSymLink();
    const QRegularExpression rx = wildcard(name);
    const QStringList entries = QDir(info.path())
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (rx.match(e).hasMatch())
            return true;
    }
    return false;
}

bool waitFor(const QString& pattern, int retries, bool present)
{
    if (searchFinds(pattern) == present)
        return true;
    // Checks up to retries + 1 times and sleeps 10 ms after each failed check in the loop. With
    // retries 2 the checks come at about 0, 0 and 10 ms, and false returns after about 20 ms.
    for (int i = 0; i < retries; ++i) {
        if (searchFinds(pattern) == present)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

QString GetSystemFolder(int kind, bool withTrailingDelimiter)
{
    const auto folder = folderOf(kind);
    if (!folder) // the file system's root, as "c:\" is on the original system
        return QStringLiteral("/");
    return withTrailingDelimiter ? AddPathDelimiter(*folder) : RemovePathDelimiter(*folder);
}

QString GetSpecialFolder(QWidget*, int csidl)
{
    const QString folder = shell::CsidlFolder(csidl);
    return folder.isEmpty() ? QString() : AddPathDelimiter(folder);
}

QString AddBackslash(const QString& path)
{
    return path.endsWith(u'\\') ? path : path + u'\\';
}

QString AddPathDelimiter(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString RemovePathDelimiter(const QString& path)
{
    QString p = path;
    // Stops at one character so the root "/" survives: "///" becomes "/" and "a//" becomes "a".
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

QString CleanFileName(const QString& text)
{
    QString s = text;
    s.removeIf([](QChar c) {
        switch (c.unicode()) {
        case u'"':
        case u'|':
        case u'>':
        case u'<':
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'^':
        case u'?':
            return true;
        default:
            return false;
        }
    });
    return TrimBlanks(s);
}

bool WaitFileExists(const QString& pattern, int retries)
{
    return waitFor(pattern, retries, true);
}

bool WaitFileGone(const QString& pattern, int retries)
{
    return waitFor(pattern, retries, false);
}
