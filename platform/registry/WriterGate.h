#pragma once

// The writers' gate: a file lock that queues a store's writers.

#include "platform/registry/RegistryStoreInternal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace registry::internal {

// The writers' queue of one store: a lock on a file beside it. Waiters block
// in the kernel and are woken when it is released, so a busy writer cannot
// starve the others the way SQLite's sleeping retries let it.
class WriterGate {
public:
    explicit WriterGate(QString path, mode_t mode) : m_path(std::move(path)), m_mode(mode) { }
    ~WriterGate()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;

    bool acquire(int timeoutMs)
    {
        if (m_fd < 0) {
            m_fd = ::open(encoded(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, m_mode);
            if (m_fd < 0)
                return false;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK)
            return false;
        // flock has no time-out: a helper thread waits, and gives the lock
        // back by itself should we have stopped waiting.
        auto wait = std::make_shared<Wait>();
        wait->fd = m_fd;
        std::thread([wait] {
            int rc;
            do
                rc = ::flock(wait->fd, LOCK_EX);
            while (rc < 0 && errno == EINTR);
            std::lock_guard lock(wait->mutex);
            wait->done = true;
            wait->ok = rc == 0;
            if (wait->abandoned)
                ::close(wait->fd);
            wait->cv.notify_all();
        }).detach();
        std::unique_lock lock(wait->mutex);
        if (wait->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return wait->done; }))
            return wait->ok;
        wait->abandoned = true;
        m_fd = -1; // the helper owns it now
        return false;
    }
    void release()
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }

private:
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        int fd = -1;
        bool done = false;
        bool ok = false;
        bool abandoned = false;
    };
    QString m_path;
    mode_t m_mode;
    int m_fd = -1;
};

} // namespace registry::internal
