#pragma once

#include <QString>

namespace ldb {

// The advisory lock that every read-change-replace of a language file holds
// from reading to renaming. It lies on "<file>.lock" beside the file, which
// is never replaced or removed: a lock on the language file itself would be
// swapped away by the atomic rename. The kernel lets go of it when the
// holder dies, so a killed save blocks nobody.
class SaveLock {
public:
    // Waits until the lock is had (or fails: no folder, no rights).
    explicit SaveLock(const QString& fileName);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool Locked() const { return m_fd >= 0; }
    QString LastError() const { return m_error; }

    static QString LockFileName(const QString& fileName);

private:
    int m_fd = -1;
    QString m_error;
};

} // namespace ldb
