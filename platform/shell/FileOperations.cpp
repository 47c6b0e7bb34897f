/*
 * Forwards each operation straight to the matching system call. Current returns whichever object
 * SetCurrent last installed, or the function-local real one when none is.
 */
#include "platform/shell/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace shell {

namespace {

// Atomic, so a pointer stored by SetCurrent is read whole by any thread calling Current; nullptr
// stands for the real operations.
std::atomic<FileOperations*> g_current{nullptr};

FileOperations& realOperations()
{
    static FileOperations real;
    return real;
}

} // namespace

int FileOperations::Open(const QByteArray& path, int flags, mode_t mode)
{
    return ::open(path.constData(), flags, mode);
}

int FileOperations::OpenUnnamed(const QByteArray& folder, int flags, mode_t mode)
{
    // O_TMPFILE is added here to whatever flags are given.
    return ::open(folder.constData(), flags | O_TMPFILE, mode);
}

int FileOperations::Link(int fd, const QByteArray& path)
{
    char self[32];
    // The unnamed file's entry under /proc/self/fd is followed (AT_SYMLINK_FOLLOW), so linkat
    // names the file itself, not the entry. 32 bytes hold the 14-character prefix and any int.
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
}

ssize_t FileOperations::Write(int fd, const char* data, size_t size)
{
    return ::write(fd, data, size);
}

int FileOperations::Sync(int fd)
{
    return ::fsync(fd);
}

int FileOperations::SetMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileOperations::SetOwner(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int FileOperations::Close(int fd)
{
    return ::close(fd);
}

int FileOperations::Rename(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

int FileOperations::Unlink(const QByteArray& path)
{
    return ::unlink(path.constData());
}

FileOperations& FileOperations::Current()
{
    FileOperations* current = g_current.load(std::memory_order_acquire);
    return current ? *current : realOperations();
}

void FileOperations::SetCurrent(FileOperations* operations)
{
    g_current.store(operations, std::memory_order_release);
}

} // namespace shell
