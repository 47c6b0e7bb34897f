#pragma once

// The calls through which files are replaced (AtomicFile.h): the operating
// system's by default. Whether a replacement survives a power cut depends on
// which of them it makes and in what order, and a real disk does not show
// that; so the tests put a file system of their own in their place, one
// that keeps in memory what a cut would leave.

#include <QByteArray>

#include <sys/types.h>

namespace shell {

class FileOperations {
public:
    virtual ~FileOperations() = default;

    // As open(2), write(2), fsync(2), fchmod(2), fchown(2), close(2),
    // rename(2) and unlink(2): -1 with errno on failure. Sync on a folder opened with
    // O_DIRECTORY makes its entries (new names, renames) durable.
    virtual int Open(const QByteArray& path, int flags, mode_t mode);
    // As open(2) of a folder with O_TMPFILE: a file in it without a name.
    virtual int OpenUnnamed(const QByteArray& folder, int flags, mode_t mode);
    // Gives the unnamed file open at fd a name (linkat(2) through
    // /proc/self/fd); fails with EEXIST when the name is taken.
    virtual int Link(int fd, const QByteArray& path);
    virtual ssize_t Write(int fd, const char* data, size_t size);
    virtual int Sync(int fd);
    virtual int SetMode(int fd, mode_t mode);
    virtual int SetOwner(int fd, uid_t owner, gid_t group);
    virtual int Close(int fd);
    virtual int Rename(const QByteArray& from, const QByteArray& to);
    virtual int Unlink(const QByteArray& path);

    // The operations in use, process-wide.
    static FileOperations& Current();
    // Puts other operations in place; nullptr brings back the real ones.
    // For tests: not to be changed while a replacement runs.
    static void SetCurrent(FileOperations* operations);
};

} // namespace shell
