#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace shell {

namespace {

QString xdg(const char* var, const QString& fallback)
{
    const QString v = qEnvironmentVariable(var);
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? v : QDir::homePath() + fallback;
}

QString stripSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

QString FolderPath(Folder folder)
{
    switch (folder) {
    case Folder::System:
        return QStringLiteral("/etc");
    case Folder::SystemLibraries:
        return QStringLiteral("/usr/lib");
    case Folder::ProgramFiles:
        return QStringLiteral("/opt");
    case Folder::CommonFiles:
        return QStringLiteral("/usr/share");
    case Folder::Desktop: {
        const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        return stripSlash(d.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : d);
    }
    case Folder::CommonAppData:
        return QStringLiteral("/var/lib");
    case Folder::UserAppData:
        return stripSlash(xdg("XDG_DATA_HOME", QStringLiteral("/.local/share")));
    case Folder::Temp:
        return stripSlash(QDir::tempPath());
    case Folder::Executable: {
        // The running program's file as the system names it, which is where
        // the application object looks too; not asking it lets a thread ask
        // while the application object is being made (the program reads its
        // settings on one then), where its cache of the path is not safe.
        static const QString running = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (!running.isEmpty())
            return QFileInfo(running).path();
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        return QString();
    }
    case Folder::ProgramData: {
        // Installed, the languages, pictures and customisation file live in
        // <prefix>/share/focimo; run from the build tree, beside the program.
        const QString exe = FolderPath(Folder::Executable);
        const QString shared = QDir::cleanPath(exe + QStringLiteral("/../share/focimo"));
        if (QFileInfo(exe).fileName() == u"bin" && QFileInfo(shared).isDir())
            return shared;
        return exe;
    }
    }
    return {};
}

QString CsidlFolder(int csidl)
{
    switch (csidl) {
    case 0x10:
        return FolderPath(Folder::Desktop); // desktop
    case 0x1a:
        return FolderPath(Folder::UserAppData); // application data
    case 0x23:
        return FolderPath(Folder::CommonAppData); // common application data
    case 0x24:
        return FolderPath(Folder::System); // Windows folder
    case 0x25: // system (x86)
    case 0x29:
        return FolderPath(Folder::SystemLibraries); // system folder
    case 0x26:
        return FolderPath(Folder::ProgramFiles); // program files
    case 0x2b:
        return FolderPath(Folder::CommonFiles); // common files
    case 0x05:
        return xdg("XDG_DOCUMENTS_DIR", QStringLiteral("/Documents")); // personal
    case 0x1c:
        return stripSlash(xdg("XDG_CACHE_HOME", QStringLiteral("/.cache"))); // local app data
    case 0x28:
        return QDir::homePath(); // profile
    default:
        return {};
    }
}

QString NativeLanguageName()
{
    // As the original system names a locale: the language and, in brackets,
    // the country, both in that language ("Deutsch (Schweiz)"). Language
    // files are found by words of either part ("schweiz", "france").
    const QLocale locale;
    const QString territory = locale.nativeTerritoryName();
    if (territory.isEmpty())
        return locale.nativeLanguageName();
    return locale.nativeLanguageName() + QStringLiteral(" (") + territory + u')';
}

QList<ProcessInfo> Processes()
{
    std::vector<ProcessInfo> list;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const std::int64_t pid = e.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString base = QStringLiteral("/proc/") + e;
        // The executable's name; for processes of other users the link is
        // closed, so the command line and then the short name stand in.
        QString name = QFile::symLinkTarget(base + QStringLiteral("/exe"));
        if (!name.isEmpty()) {
            if (name.endsWith(QStringLiteral(" (deleted)")))
                name.chop(10);
            name = QFileInfo(name).fileName();
        }
        if (name.isEmpty()) {
            QFile f(base + QStringLiteral("/cmdline"));
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray argv0 = f.read(4096).split('\0').value(0);
                name = QFileInfo(QFile::decodeName(argv0)).fileName();
            }
        }
        if (name.isEmpty()) {
            QFile f(base + QStringLiteral("/comm"));
            if (f.open(QIODevice::ReadOnly))
                name = QString::fromUtf8(f.read(64)).trimmed();
        }
        if (!name.isEmpty())
            list.push_back({pid, name});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return QList<ProcessInfo>(list.begin(), list.end());
}

std::int64_t CurrentProcessId()
{
    return ::getpid();
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString UserName()
{
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return qEnvironmentVariable("USER");
}

bool CreateGuid(QUuid& guid)
{
    guid = QUuid::createUuid();
    return !guid.isNull();
}

void OutputDebugString(const QString& text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace shell
