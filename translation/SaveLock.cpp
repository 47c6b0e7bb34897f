#include "translation/SaveLock.h"

#include "platform/ipc/Namespace.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ldb {

namespace {

// A holder that is done removes the file while it still holds it; one that
// was waiting on that file then holds a lock on nothing and starts again.
constexpr int MaxAttempts = 1000;

int lockWait(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

QString SaveLock::LockPath(const QString& fileName, QString* error)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    struct stat st { };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        ipc::SetError(error, QStringLiteral("%1: %2").arg(folder, ipc::ErrorText(errno)));
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        ipc::SetError(error, QStringLiteral("%1 is not a folder").arg(folder));
        return {};
    }
    QString why;
    const QString objects = ipc::ObjectFolder(&why);
    if (objects.isEmpty()) {
        ipc::SetError(error, QStringLiteral("no place for its lock: %1").arg(why));
        return {};
    }
    // The folder by its identity, so that every path to it (links, bind
    // mounts) meets the same lock; the name hashed, as it may be long.
    const QByteArray name =
        QCryptographicHash::hash(QFile::encodeName(info.fileName()), QCryptographicHash::Sha256).toHex().left(40);
    return QStringLiteral("%1/ldb-save-%2-%3-%4")
        .arg(objects)
        .arg(quint64(st.st_dev), 0, 16)
        .arg(quint64(st.st_ino), 0, 16)
        .arg(QString::fromLatin1(name));
}

SaveLock::SaveLock(const QString& fileName, const QString& shownName)
{
    const QString shown = shownName.isEmpty() ? fileName : shownName;
    const auto fail = [&](const QString& why) { m_error = QStringLiteral("Cannot save \"%1\": %2").arg(shown, why); };
    QString why;
    m_path = LockPath(fileName, &why);
    if (m_path.isEmpty()) {
        fail(why);
        return;
    }
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            fail(QStringLiteral("no lock: %1").arg(ipc::ErrorText(errno)));
            return;
        }
        if (lockWait(fd) != 0) {
            const int code = errno;
            ::close(fd);
            fail(QStringLiteral("no lock: %1").arg(ipc::ErrorText(code)));
            return;
        }
        if (ipc::SameFile(path, fd)) {
            m_fd = fd;
            return;
        }
        ::close(fd); // removed by the holder before: take the new one
    }
    fail(QStringLiteral("no lock: it keeps being replaced"));
}

SaveLock::~SaveLock()
{
    if (m_fd < 0)
        return;
    // Removed while held, so that no lock file outlives the save; a waiter
    // on it notices and takes a new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

} // namespace ldb
