#pragma once

// The lock "REGSYNC" that the registry writers of every process share.
//
// It is a kernel file lock (flock) on a file in the user's object folder
// ("lock-" and the escaped name, beside no object's file), not
// a counting semaphore: a semaphore cannot tell that its holder died, so a
// writer killed while holding it would keep every other writer out for as
// long as any process still had it open. The system frees a file lock with
// its holder. Each Get opens the file anew, so two handlers of one process
// exclude each other as two processes do.

#include <QString>

#include <cstdint>

class TRegistryLock {
public:
    explicit TRegistryLock(const QString& name);
    ~TRegistryLock();
    TRegistryLock(const TRegistryLock&) = delete;
    TRegistryLock& operator=(const TRegistryLock&) = delete;

    // True when the lock was taken within the time-out (0: one try).
    bool Get(std::uint32_t timeoutMs);
    // Gives the lock back; nothing when it is not held.
    void Release();
    bool Held() const { return m_fd >= 0; }
    // Why the last Get failed, besides the time-out.
    QString LastError() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
