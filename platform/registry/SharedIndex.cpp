// Emptying the shared index (the -shm file) when the last connection of
// the last process closes a store.

#include "platform/registry/RegistryStoreInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry::internal {

// The store's shared index (the -shm file) is rebuilt by the first process
// that opens the store after everyone closed it, and SQLite starts that by
// cutting the file down to a few bytes. Cutting down a file whose blocks are
// on disk takes a third of a millisecond on an ordinary ext4 disk, at every
// start; so the last process to close a store empties the index as it
// leaves, when nobody waits for it.
//
// SQLite's own rule tells who is last: every process with the index open
// holds a read lock on its byte 128. A write lock taken there (an open file
// description lock, which conflicts with this process's own locks too) says
// no one has it open; one who opens meanwhile finds the lock taken and
// retries, as it does while SQLite rebuilds the index. Counting the open
// connections of this process keeps the file closed to it meanwhile: closing
// any descriptor of a file ends all of a process's record locks on it.
std::mutex g_openStoresMutex;
std::map<QString, int> g_openStores;

void emptySharedIndex(const QString& path)
{
    const int fd = ::open(encoded(path + QStringLiteral("-shm")).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128;
    lock.l_len = 1;
    struct stat st { };
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
        // Should it fail, the next opener cuts the file down as before.
        [[maybe_unused]] const int rc = ::ftruncate(fd, 0);
    }
    ::close(fd);
}

} // namespace registry::internal
