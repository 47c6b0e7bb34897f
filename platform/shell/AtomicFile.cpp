#include "platform/shell/AtomicFile.h"

#include "platform/shell/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace shell {

namespace {

const QString TemporaryInfix = QStringLiteral(".saving-");
constexpr int MaxLinks = 40;

bool sameFile(const QByteArray& path, int fd)
{
    struct stat byPath { };
    struct stat byFd { };
    return ::lstat(path.constData(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev
        && byPath.st_ino == byFd.st_ino;
}

int lockWait(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    return rc;
}

bool isHexTail(QStringView rest)
{
    // "<pid>-<hex>", as Open names them.
    const qsizetype dash = rest.indexOf(u'-');
    if (dash <= 0 || dash == rest.size() - 1)
        return false;
    const auto all = [](QStringView text, auto isDigit) { return std::all_of(text.begin(), text.end(), isDigit); };
    return all(rest.first(dash), [](QChar c) { return c >= u'0' && c <= u'9'; })
        && all(rest.sliced(dash + 1), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// Makes the folder's entries durable: the rename is not, until then. A file
// system that cannot sync a folder (EINVAL) offers nothing better.
int syncFolder(const QString& target)
{
    FileOperations& ops = FileOperations::Current();
    const int fd = ops.Open(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int code = 0;
    if (ops.Sync(fd) != 0 && errno != EINVAL)
        code = errno;
    ops.Close(fd);
    return code;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

AtomicFile::AtomicFile(const QString& target) : m_target(target) { }

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(int code)
{
    m_errno = code != 0 ? code : EIO;
    return false;
}

void AtomicFile::discard()
{
    if (m_fd < 0)
        return;
    FileOperations& ops = FileOperations::Current();
    // The name goes before the lock: a cleaner never finds it unlocked.
    if (!m_renamed)
        ops.Unlink(m_temporary);
    ops.Close(m_fd);
    m_fd = -1;
}

QByteArray AtomicFile::temporaryName() const
{
    return QFile::encodeName(m_target) + QFile::encodeName(TemporaryInfix) + QByteArray::number(::getpid()) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

// The temporary is made without a name, marked and locked, and only then
// named: a replacement killed at any moment leaves either nothing or a
// leftover that the next one knows for one. -1 with errno, or -2 where the
// file system or the system cannot do it (no O_TMPFILE, no /proc).
int AtomicFile::openMarkedFirst()
{
    FileOperations& ops = FileOperations::Current();
    const int fd = ops.OpenUnnamed(QFile::encodeName(QFileInfo(m_target).absolutePath()), O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -2 : -1;
    const auto failWith = [&](int code) {
        ops.Close(fd);
        errno = code;
        return code == ENOENT ? -2 : -1;
    };
    ::fsetxattr(fd, TemporaryMark, "1", 1, 0);
    if (lockWait(fd) != 0)
        return failWith(errno);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName();
        if (ops.Link(fd, m_temporary) == 0)
            return fd;
        if (errno != EEXIST)
            return failWith(errno);
    }
    return failWith(EEXIST); // a hundred names taken
}

// Where a file cannot be made without a name: made by name, then locked and
// marked. A replacement killed in between leaves a leftover without the
// mark, which stays.
int AtomicFile::openByName()
{
    FileOperations& ops = FileOperations::Current();
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName();
        const int fd = ops.Open(m_temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (lockWait(fd) != 0) {
            const int code = errno;
            ops.Unlink(m_temporary);
            ops.Close(fd);
            errno = code;
            return -1;
        }
        // A cleaner that came between creating and locking has removed it:
        // it took the file for a killed replacement's. Take another name.
        if (!sameFile(m_temporary, fd)) {
            ops.Close(fd);
            continue;
        }
        ::fsetxattr(fd, TemporaryMark, "1", 1, 0);
        return fd;
    }
    errno = EEXIST; // a hundred names taken
    return -1;
}

bool AtomicFile::Open()
{
    if (m_fd >= 0)
        return fail(EBUSY);
    FileOperations& ops = FileOperations::Current();
    int fd = openMarkedFirst();
    if (fd == -2)
        fd = openByName();
    if (fd < 0)
        return fail(errno);
    m_fd = fd;
    m_renamed = false;
    struct stat old { };
    m_replacing = ::stat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (m_replacing) {
        m_owner = old.st_uid;
        m_group = old.st_gid;
        m_mode = old.st_mode & 07777;
        ops.SetMode(m_fd, m_mode);
    }
    return true;
}

bool AtomicFile::Write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return fail(EBADF);
    FileOperations& ops = FileOperations::Current();
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ops.Write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0)
        return fail(EBADF);
    FileOperations& ops = FileOperations::Current();
    if (m_replacing) {
        // As editors do: the owner and group stay where the user may keep
        // them (root always; others their own groups). Giving a file away
        // clears its set-id bits, so the rights are set again afterwards.
        struct stat now { };
        if (::fstat(m_fd, &now) == 0 && (now.st_uid != m_owner || now.st_gid != m_group)) {
            if (ops.SetOwner(m_fd, m_owner, m_group) != 0)
                ops.SetOwner(m_fd, uid_t(-1), m_group);
            ops.SetMode(m_fd, m_mode);
        }
    }
    if (ops.Sync(m_fd) != 0) {
        const int code = errno;
        discard();
        return fail(code);
    }
    if (m_beforeRename)
        m_beforeRename();
    if (ops.Rename(m_temporary, QFile::encodeName(m_target)) != 0) {
        const int code = errno;
        discard();
        return fail(code);
    }
    m_renamed = true;
    // The file that took the old one's place is no leftover. Taken off only
    // now, so that a replacement killed at any moment before leaves a
    // temporary that the next one removes; the folder's sync below carries
    // the change in the file system's journal.
    ::fremovexattr(m_fd, TemporaryMark);
    const int code = syncFolder(m_target);
    // Closing lets go of the lock, after the temporary's name is gone.
    discard();
    return code == 0 || fail(code);
}

QString AtomicFile::ErrorString() const
{
    return systemError(m_errno);
}

bool AtomicFile::IsTemporaryOf(const QString& fileName, const QString& entryName)
{
    const QString prefix = QFileInfo(fileName).fileName() + TemporaryInfix;
    return entryName.startsWith(prefix) && isHexTail(QStringView(entryName).sliced(prefix.size()));
}

bool AtomicFile::IsTemporary(const QString& entryName)
{
    const qsizetype at = entryName.lastIndexOf(TemporaryInfix);
    return at > 0 && isHexTail(QStringView(entryName).sliced(at + TemporaryInfix.size()));
}

void AtomicFile::RemoveAbandoned(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList({info.fileName() + TemporaryInfix + u'*'},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsTemporaryOf(fileName, name))
            continue;
        RemoveIfAbandoned(QFile::encodeName(dir.filePath(name)));
    }
}

bool AtomicFile::RemoveIfAbandoned(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // This user's regular file with the mark, whose lock is free (so its
    // writer is gone), and the name still stands for the file that was
    // locked.
    bool removed = false;
    struct stat st { };
    char mark = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && ::fgetxattr(fd, TemporaryMark, &mark, 1) == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(path, fd))
        removed = FileOperations::Current().Unlink(path) == 0;
    ::close(fd);
    return removed;
}

namespace {

// The file a name stands for: links are written through, but not a link
// that another user made in a shared folder that anyone may write to and
// only owners delete from (such as /tmp): the kernel does not follow those
// either, as they could make this user overwrite a file of their own.
bool resolveTarget(const QString& path, QString& target, QString* error)
{
    target = path;
    for (int depth = 0;; ++depth) {
        struct stat link { };
        if (::lstat(QFile::encodeName(target).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        if (depth == MaxLinks) {
            if (error)
                *error = QStringLiteral("it is a symbolic-link loop");
            return false;
        }
        struct stat folder { };
        const QByteArray folderPath = QFile::encodeName(QFileInfo(target).absolutePath());
        if (::stat(folderPath.constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH)
            && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
            if (error)
                *error = QStringLiteral("it is a link that another user made in a shared folder");
            return false;
        }
        target = QFileInfo(target).symLinkTarget();
    }
}

} // namespace

bool PrepareReplacement(const QString& path, QString& target, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!resolveTarget(path, target, error))
        return false;
    const QByteArray name = QFile::encodeName(target);
    struct stat st { };
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(systemError(EISDIR));
        if (!S_ISREG(st.st_mode))
            return fail(QStringLiteral("it is not a file"));
        // As an editor would: a file made read-only stays as it is.
        if (::access(name.constData(), W_OK) != 0)
            return fail(systemError(errno));
    } else if (errno == ELOOP) {
        return fail(QStringLiteral("it is a symbolic-link loop"));
    } else if (errno != ENOENT) {
        return fail(systemError(errno));
    }
    AtomicFile::RemoveAbandoned(target);
    return true;
}

bool ReplaceFile(const QString& path, QByteArrayView bytes, QString* error)
{
    QString target;
    if (!PrepareReplacement(path, target, error))
        return false;
    AtomicFile file(target);
    if (!file.Open() || !file.Write(bytes) || !file.Commit()) {
        if (error)
            *error = file.ErrorString();
        return false;
    }
    return true;
}

} // namespace shell
