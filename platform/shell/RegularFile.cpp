/*
 * Opens a path read-only without blocking, checks with fstat that it is a regular file (or, for a
 * descriptor name, a pipe or socket), then makes it blocking again. Reasons start with "it …",
 * which NamedReason turns into sentences naming the file.
 */
#include "platform/shell/RegularFile.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

// Only the S_IFMT type bits count; a mode with none of the listed types, such as 0, gives "no
// file".
QString FileKind(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return QStringLiteral("a file");
    case S_IFDIR:
        return QStringLiteral("a folder");
    case S_IFIFO:
        return QStringLiteral("a FIFO (named pipe)");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("a device");
    case S_IFLNK:
        return QStringLiteral("a symbolic link");
    default:
        return QStringLiteral("no file");
    }
}

// A reason beginning "it " has that word swapped for the path: "it does not exist" for "/a" gives
// "/a does not exist". Any other reason, such as a strerror text, follows "cannot be read:".
QString NamedReason(const QString& path, const QString& reason)
{
    if (reason.startsWith(QLatin1String("it ")))
        return path + reason.mid(2);
    return QStringLiteral("%1 cannot be read: %2").arg(path, reason);
}

namespace {

bool namesADescriptor(const QString& path)
{
    // The whole path must match, so "/dev/fd/3/x" or "/dev/fd/" is no descriptor name.
    static const QRegularExpression descriptor(QStringLiteral("^(/dev/fd/[0-9]+|/proc/self/fd/[0-9]+|/dev/stdin)$"));
    return descriptor.match(path).hasMatch();
}

int openRegular(const QString& path, bool streams, QString* error);

} // namespace

int OpenRegularFile(const QString& path, QString* error)
{
    return openRegular(path, false, error);
}

int OpenRegularFileOrStream(const QString& path, QString* error)
{
    return openRegular(path, namesADescriptor(path), error);
}

namespace {

int openRegular(const QString& path, bool streams, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file was named"));
    const QByteArray name = QFile::encodeName(path);
    // A NUL inside would end the C string early and open a different name.
    if (name.contains('\0'))
        return fail(QStringLiteral("the name holds a NUL character"));
    // Without O_NONBLOCK opening a FIFO waits for a writer, which may never come.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        struct stat st { };
        switch (code) {
        case ELOOP:
            return fail(QStringLiteral("it is a symbolic-link loop"));
        case ENOENT:
            // A link whose target is missing is not the same as nothing at all.
            if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
                return fail(QStringLiteral("it is a symbolic link to something that does not exist"));
            return fail(QStringLiteral("it does not exist"));
        case ENXIO:
            // Sockets cannot be opened; say what it is.
            if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
                return fail(QStringLiteral("it is %1, not a file").arg(FileKind(st.st_mode)));
            break;
        default:
            break;
        }
        // Any other errno, or ENXIO on a regular file, is reported with the system's text.
        return fail(QString::fromLocal8Bit(std::strerror(code)));
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(code)));
    }
    // A pipe or socket passes only when streams is set, which OpenRegularFileOrStream does just
    // for descriptor names; a named FIFO still fails here.
    const bool stream = streams && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    if (!S_ISREG(st.st_mode) && !stream) {
        ::close(fd);
        return fail(QStringLiteral("it is %1, not a file").arg(FileKind(st.st_mode)));
    }
    // Clearing O_NONBLOCK gives the caller blocking reads; if F_GETFL fails, the descriptor stays
    // non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool OpenRegularFile(QFile& file, const QString& path, QString* error)
{
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error)
{
    QFile file;
    if (!OpenRegularFile(file, path, error))
        return false;
    // A file may grow while it is read: never more than the limit and one.
    bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace shell
