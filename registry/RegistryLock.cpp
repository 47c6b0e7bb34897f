#include "registry/RegistryLock.h"

#include "platform/ipc/Namespace.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

TRegistryLock::TRegistryLock(const QString& name)
{
    const QString folder = ipc::ObjectFolder(&m_error);
    const QString file = ipc::FileNameForObject(name);
    // Objects' files all begin with "o-"; a prefix of its own keeps the lock
    // from meeting any object, whatever its name.
    if (!folder.isEmpty() && !file.isEmpty())
        m_path = folder + QStringLiteral("/lock-") + file;
    else if (m_error.isEmpty())
        m_error = QStringLiteral("no file name for the lock \"%1\"").arg(name);
}

TRegistryLock::~TRegistryLock()
{
    Release();
}

bool TRegistryLock::Get(std::uint32_t timeoutMs)
{
    if (m_fd >= 0)
        return true;
    if (m_path.isEmpty())
        return false;
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = ipc::ErrorText(errno);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    unsigned long pause = 1; // ms, doubled up to 16 while the lock is taken
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_error.clear();
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_error = ipc::ErrorText(errno);
            break;
        }
        const qint64 left = qint64(timeoutMs) - timer.elapsed();
        if (left <= 0)
            break;
        QThread::msleep(std::min<unsigned long>(pause, static_cast<unsigned long>(left)));
        pause = std::min<unsigned long>(pause * 2, 16);
    }
    ::close(fd);
    return false;
}

void TRegistryLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the only descriptor frees the lock
    m_fd = -1;
}
