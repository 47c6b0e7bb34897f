#include "platform/ipc/Namespace.h"

#include "platform/ipc/SharedObject.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {

namespace {

constexpr int MaxFileName = 255;

// The folder exists, is a real folder (not a link), belongs to this user and
// is closed to everybody else; a folder of ours with a looser mode is closed.
bool checkPrivateFolder(const QByteArray& path, QString* error)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0)
        return SetError(error, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), ErrorText(errno)));
    if (!S_ISDIR(st.st_mode))
        return SetError(error, QStringLiteral("%1 is not a folder").arg(QString::fromLocal8Bit(path)));
    if (st.st_uid != ::geteuid())
        return SetError(error, QStringLiteral("%1 belongs to another user").arg(QString::fromLocal8Bit(path)));
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return SetError(error, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(path), ErrorText(errno)));
    return true;
}

// The first use of a folder in this process clears away what killed
// processes left in it: nobody asks for the names of a killed module's
// inboxes again, so they would stay for ever otherwise.
void removeAbandonedOnce(const QString& folder)
{
    static std::mutex lock;
    static std::set<QString> done; // ordered: no hash of Qt's on the way to every object
    const std::lock_guard<std::mutex> guard(lock);
    if (!done.insert(folder).second)
        return;
    SharedObject::RemoveAbandoned(folder);
}

} // namespace

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool MakeOwnFolder(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !MakeOwnFolder(parent, error))
        return false;
    const QByteArray local = QFile::encodeName(clean);
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        return SetError(error, QStringLiteral("%1: %2").arg(clean, ErrorText(errno)));
    if (!QFileInfo(clean).isDir())
        return SetError(error, QStringLiteral("%1 is not a folder").arg(clean));
    return true;
}

QString ObjectFolder(QString* error)
{
    const QByteArray moved = qgetenv(NamespaceVariable);
    QString folder;
    if (!moved.isEmpty()) {
        folder = QFile::decodeName(moved) + QStringLiteral("/objects");
        if (!MakeOwnFolder(QFile::decodeName(moved), error))
            return {};
    } else {
        // A memory file system where there is one, as named kernel objects
        // live in memory; the runtime folder or /tmp otherwise.
        QString base = QStringLiteral("/dev/shm");
        if (!QFileInfo(base).isDir()) {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            base = runtime.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(runtime);
        }
        folder = QStringLiteral("%1/focimo-%2").arg(base).arg(::geteuid());
    }
    const QByteArray local = QFile::encodeName(folder);
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST) {
        SetError(error, QStringLiteral("%1: %2").arg(folder, ErrorText(errno)));
        return {};
    }
    if (!checkPrivateFolder(local, error))
        return {};
    removeAbandonedOnce(folder);
    return folder;
}

QString LogFolderOverride()
{
    const QByteArray moved = qgetenv(NamespaceVariable);
    if (moved.isEmpty())
        return {};
    return QFile::decodeName(moved) + QStringLiteral("/logs/");
}

QString FileNameForObject(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || (c == '.' && i > 0);
        if (plain) {
            out += c;
        } else {
            static const char Hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
    // Unnamed objects never get here; the prefix keeps a name from looking
    // like the temporary files of a creation in progress.
    out.prepend("o-");
    if (out.size() > MaxFileName)
        return {};
    return QString::fromLatin1(out);
}

bool SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool SameFile(const QByteArray& path, int fd)
{
    struct stat byPath { };
    struct stat byFd { };
    return ::lstat(path.constData(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev
        && byPath.st_ino == byFd.st_ino;
}

} // namespace ipc
