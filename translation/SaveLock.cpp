#include "translation/SaveLock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ldb {

SaveLock::SaveLock(const QString& fileName)
{
    const QString lockName = LockFileName(fileName);
    const int fd = ::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = QStringLiteral("Cannot open the lock file \"%1\": %2")
                      .arg(lockName, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_error = QStringLiteral("Cannot lock \"%1\": %2").arg(lockName, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SaveLock::~SaveLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing lets go of the lock
}

QString SaveLock::LockFileName(const QString& fileName)
{
    return fileName + QStringLiteral(".lock");
}

} // namespace ldb
