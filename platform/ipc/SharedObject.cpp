/*
 * Keeps named objects as files in the user's object folder: a 64-byte header (magic, kind, payload
 * size) followed by the payload, mapped shared. Lifetime rests on flock: each holder keeps a
 * shared lock on its descriptor, so an exclusive non-blocking lock succeeds only when nobody else
 * holds the file. The destructor uses that to let the last holder unlink the file, Open uses it to
 * clear a file whose holders died, and RemoveAbandoned uses it to sweep the folder. A new object
 * is built and initialised under a ".new-" name, then linked in. An unnamed object is an anonymous
 * shared mapping with no file.
 */
#include "platform/ipc/SharedObject.h"

#include "platform/ipc/Namespace.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {

namespace {

// Open refuses a file without this value, and the sweep leaves such a file alone unless it is a
// temporary file of a dead creator.
constexpr std::uint32_t Magic = 0x4F434946; // "FICO"
// The file is HeaderSize plus the payload; for example, a 16-byte payload makes an 80-byte file
// with the payload at offset 64.
constexpr std::size_t HeaderSize = 64; // keeps the payload aligned for any primitive
// Bounds the retries that races cause: an object removed, replaced or created by another process
// between two steps.
constexpr int MaxAttempts = 1000;

// kind keeps a name from being opened as another kind of object. payloadSize is fixed at creation,
// and openers get this size, not the one they asked for.
struct Header {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint64_t payloadSize;
};
static_assert(sizeof(Header) <= HeaderSize);

// The sweep picks files by these prefixes: object names come with "o-" from FileNameForObject, and
// temporary files start with ".new-".
constexpr char ObjectPrefix[] = "o-";
constexpr char NewPrefix[] = ".new-";

// Retries after a signal, so an interrupted call is not taken for a refused lock.
int lockFile(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The process that is building ".new-<pid>-<n>" still lives (or the name
// says nothing of one).
bool creatorLives(const char* fileName)
{
    char* end = nullptr;
    errno = 0;
    // For ".new-1234-7" this parses 1234 and stops at the '-'. A name that does not parse counts
    // as alive, so its file is left alone.
    const long pid = std::strtol(fileName + std::strlen(NewPrefix), &end, 10);
    if (errno != 0 || end == fileName + std::strlen(NewPrefix) || *end != '-' || pid <= 0)
        return true;
    // EPERM and any error other than ESRCH still mean that a process of that pid exists.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Removes one file of the folder when nobody holds it: an object left by
// holders that all died, or an object its creator died building. Anything
// else (a lock file, a stranger's file) is left alone.
bool removeIfAbandoned(int folderFd, const char* fileName, bool underConstruction)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW keeps it from following a
    // link.
    const int fd = ::openat(folderFd, fileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st { };
    Header header{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && lockFile(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds it now, and nobody can take it while this lock is
        // held: whoever opens it meanwhile finds it gone and starts anew.
        const bool isObject = std::size_t(st.st_size) >= HeaderSize
            && ::pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) && header.magic == Magic
            && header.payloadSize <= std::size_t(st.st_size) - HeaderSize;
        struct stat byName { };
        // The name must still point at the locked inode; a file that another process put in its
        // place meanwhile is not removed.
        if ((isObject || underConstruction) && ::fstatat(folderFd, fileName, &byName, AT_SYMLINK_NOFOLLOW) == 0
            && byName.st_dev == st.st_dev && byName.st_ino == st.st_ino)
            removed = ::unlinkat(folderFd, fileName, 0) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

// Returns how many files were removed; 0 when the folder cannot be opened.
int SharedObject::RemoveAbandoned(const QString& folder)
{
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    // On success, the directory stream owns folderFd.
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, ObjectPrefix, std::strlen(ObjectPrefix)) == 0) {
            removed += removeIfAbandoned(folderFd, name, false) ? 1 : 0;
        } else if (std::strncmp(name, NewPrefix, std::strlen(NewPrefix)) == 0 && !creatorLives(name)) {
            removed += removeIfAbandoned(folderFd, name, true) ? 1 : 0;
        }
    }
    ::closedir(dir); // closes folderFd
    return removed;
}

SharedObject::~SharedObject()
{
    // Unmapped before the lock attempt; for an unnamed object this is all there is to release.
    if (m_mapping)
        ::munmap(m_mapping, m_mappingSize);
    if (m_fd >= 0) {
        // The last holder removes the object; while another holds it, the
        // exclusive lock is refused.
        const QByteArray path = QFile::encodeName(m_path);
        // The exclusive request converts this holder's own shared lock and succeeds only when no
        // other descriptor holds one. SameFile keeps a file that replaced this one under the path
        // from being unlinked.
        if (lockFile(m_fd, LOCK_EX | LOCK_NB) == 0 && SameFile(path, m_fd))
            ::unlink(path.constData());
        ::close(m_fd);
    }
}

// Any directory entry of the name counts, also one whose holders died. False when the folder or
// the file name cannot be had.
bool SharedObject::FileExists(const QString& name)
{
    const QString folder = ObjectFolder();
    const QString file = FileNameForObject(name);
    if (folder.isEmpty() || file.isEmpty())
        return false;
    struct stat st { };
    return ::lstat(QFile::encodeName(folder + u'/' + file).constData(), &st) == 0;
}

std::unique_ptr<SharedObject> SharedObject::Open(const QString& name, ObjectKind kind, std::size_t payloadSize,
                                                 Mode mode, const Initialiser& initialise, QString* error)
{
    std::unique_ptr<SharedObject> object(new SharedObject);
    object->m_name = name;

    // An unnamed object has no header written. Only this mapping and processes forked from its
    // holder share it. It cannot be looked up, so it can only be created.
    if (name.isEmpty()) {
        if (mode == Mode::OpenOnly || payloadSize == 0) {
            SetError(error, QStringLiteral("An unnamed object cannot be opened"));
            return nullptr;
        }
        object->m_mappingSize = HeaderSize + payloadSize;
        void* p = ::mmap(nullptr, object->m_mappingSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            SetError(error, ErrorText(errno));
            return nullptr;
        }
        object->m_mapping = p;
        object->m_payload = static_cast<char*>(p) + HeaderSize;
        object->m_payloadSize = payloadSize;
        object->m_created = true;
        // On failure the destructor releases the mapping.
        if (initialise && !initialise(object->m_payload)) {
            SetError(error, QStringLiteral("The object could not be prepared"));
            return nullptr;
        }
        return object;
    }

    const QString folder = ObjectFolder(error);
    if (folder.isEmpty())
        return nullptr;
    const QString fileName = FileNameForObject(name);
    if (fileName.isEmpty()) {
        SetError(error, QStringLiteral("The name is too long: %1").arg(name));
        return nullptr;
    }
    object->m_path = folder + u'/' + fileName;
    const QByteArray path = QFile::encodeName(object->m_path);

    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // Other errors fail at once, among them the one O_NOFOLLOW gives for a link at the
            // path.
            if (errno != ENOENT) {
                SetError(error, QStringLiteral("%1: %2").arg(object->m_path, ErrorText(errno)));
                return nullptr;
            }
            if (mode == Mode::OpenOnly) {
                SetError(error, QStringLiteral("No object of the name %1").arg(name));
                return nullptr;
            }
            if (payloadSize == 0) {
                SetError(error, QStringLiteral("An object of size 0 cannot be created"));
                return nullptr;
            }
            // Built completely under a name of its own, then linked in.
            static std::atomic<unsigned> counter{0};
            // The pid and the counter keep the names of concurrent creators apart; O_EXCL then
            // refuses any name that exists anyway.
            const QByteArray temp = QFile::encodeName(
                QStringLiteral("%1/.new-%2-%3").arg(folder).arg(::getpid()).arg(counter.fetch_add(1)));
            fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                SetError(error, QStringLiteral("%1: %2").arg(QFile::decodeName(temp), ErrorText(errno)));
                return nullptr;
            }
            // Held from the start, so that a file being built is never taken
            // for one whose builder died.
            const std::size_t total = HeaderSize + payloadSize;
            void* p = MAP_FAILED;
            // The shared lock comes first, so the sweep never takes this file for abandoned.
            // fchmod sets exactly 0600 whatever the umask is, and ftruncate zero-fills the file.
            if (lockFile(fd, LOCK_SH) == 0 && ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, off_t(total)) == 0)
                p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p == MAP_FAILED) {
                const int err = errno;
                ::unlink(temp.constData());
                ::close(fd);
                SetError(error, QStringLiteral("%1: %2").arg(object->m_path, ErrorText(err)));
                return nullptr;
            }
            auto* header = static_cast<Header*>(p);
            // The header and the payload are complete before link, so no opener ever sees an
            // unprepared object.
            header->magic = Magic;
            header->kind = std::uint32_t(kind);
            header->payloadSize = payloadSize;
            void* payload = static_cast<char*>(p) + HeaderSize;
            if (initialise && !initialise(payload)) {
                ::munmap(p, total);
                ::unlink(temp.constData());
                ::close(fd);
                SetError(error, QStringLiteral("The object %1 could not be prepared").arg(name));
                return nullptr;
            }
            // link fails with EEXIST when the name is taken, which makes the first creator the
            // winner. The temporary name is dropped either way, and on success the inode stays
            // under the real name with this process's shared lock on it.
            const int linked = ::link(temp.constData(), path.constData());
            const int linkError = errno;
            ::unlink(temp.constData());
            if (linked != 0) {
                ::munmap(p, total);
                ::close(fd);
                // The loser drops its own file and opens the winner's on the next pass.
                if (linkError == EEXIST)
                    continue; // another process was quicker: open its object
                SetError(error, QStringLiteral("%1: %2").arg(object->m_path, ErrorText(linkError)));
                return nullptr;
            }
            object->m_fd = fd;
            object->m_mapping = p;
            object->m_mappingSize = total;
            object->m_payload = payload;
            object->m_payloadSize = payloadSize;
            object->m_created = true;
            return object;
        }

        struct stat st { };
        // Only a regular file owned by this user is used.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            SetError(error, QStringLiteral("%1 is not an object of this user").arg(object->m_path));
            return nullptr;
        }
        // Success means no process holds the file, for example after every holder was killed. It
        // is unlinked if the path still names it, and the next pass creates a new one.
        if (lockFile(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: its holders died. Clear it away and start anew.
            if (SameFile(path, fd))
                ::unlink(path.constData());
            ::close(fd);
            continue;
        }
        // This lock waits while a destructor or the sweep holds the exclusive lock. SameFile then
        // shows whether that holder unlinked the file in the meantime.
        if (lockFile(fd, LOCK_SH) != 0 || !SameFile(path, fd)) {
            // Its last holder removed it meanwhile.
            ::close(fd);
            continue;
        }
        // The file is checked again now that it is locked; one shorter than a header cannot be an
        // object.
        if (::fstat(fd, &st) != 0 || std::size_t(st.st_size) < HeaderSize) {
            ::close(fd);
            SetError(error, QStringLiteral("%1 is no object").arg(object->m_path));
            return nullptr;
        }
        const std::size_t total = std::size_t(st.st_size);
        void* p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            const int err = errno;
            ::close(fd);
            SetError(error, QStringLiteral("%1: %2").arg(object->m_path, ErrorText(err)));
            return nullptr;
        }
        // Stored before the header checks, so the destructor unmaps and closes them on the
        // failures below.
        object->m_fd = fd;
        object->m_mapping = p;
        object->m_mappingSize = total;
        const auto* header = static_cast<const Header*>(p);
        if (header->magic != Magic || header->payloadSize > total - HeaderSize) {
            SetError(error, QStringLiteral("%1 is no object").arg(object->m_path));
            return nullptr;
        }
        if (header->kind != std::uint32_t(kind)) {
            SetError(error, QStringLiteral("%1 is an object of another kind").arg(name));
            return nullptr;
        }
        // A larger object is accepted and reports its own size: asking for 16 bytes of a 32-byte
        // object gives 32, while asking for 64 is refused.
        if (payloadSize > header->payloadSize) {
            SetError(error, QStringLiteral("%1 is smaller than asked for").arg(name));
            return nullptr;
        }
        object->m_payload = static_cast<char*>(p) + HeaderSize;
        object->m_payloadSize = header->payloadSize;
        return object;
    }
    // Reached only after MaxAttempts passes, each lost to a race.
    SetError(error, QStringLiteral("%1 could not be opened").arg(name));
    return nullptr;
}

} // namespace ipc
