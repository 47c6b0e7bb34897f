#pragma once

#include <QString>

namespace ldb {

// The advisory lock that every read-change-replace of a language file holds
// from reading to renaming. It is a small file in the user's own folder of
// named objects (mode 0700, see platform/ipc/Namespace.h), named after the
// identity of the language file's folder (device and inode) and the file's
// name: nothing is added beside the language file, and no other user can
// plant or hold it. A lock on the language file itself would be swapped
// away by the atomic rename. The kernel lets go of it when the holder dies,
// so a killed save blocks nobody; the holder removes the file when done.
class SaveLock {
public:
    // Waits until the lock is had, or fails (no folder, no object folder).
    // fileName is the file that is written; messages name shownName, the
    // file the user chose, or fileName when it is empty.
    explicit SaveLock(const QString& fileName, const QString& shownName = QString());
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool Locked() const { return m_fd >= 0; }
    QString LastError() const { return m_error; }

    // Where the lock of a file lies; empty with the reason when the file's
    // folder or the object folder cannot be had.
    static QString LockPath(const QString& fileName, QString* error = nullptr);

private:
    int m_fd = -1;
    QString m_path;
    QString m_error;
};

} // namespace ldb
