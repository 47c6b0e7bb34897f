/*
 * Maps a file at a given path into memory with MAP_SHARED, so every process that maps the same
 * file sees the same bytes. Open loops: it opens the path, and when the file is missing or has the
 * wrong size it builds a zero-filled file of the asked size under a temporary name, links or
 * renames it into place, and then opens the path again. Only a regular file of the right size is
 * mapped. The m_existed and m_replaced flags are set along the way and report how the file was
 * found.
 */
#include "platform/ipc/MappedFile.h"

#include "platform/ipc/Namespace.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {

namespace {

// Bounds the passes of Open, so races in which other processes keep creating or replacing the file
// end in an error rather than an endless loop.
constexpr int MaxAttempts = 100;

// A zero-filled file of the size beside the path, under a name of its own;
// empty on failure.
QByteArray makeFullFile(const QString& fileName, std::size_t size, QString* error)
{
    // Together with the pid, this per-process counter keeps temporary names apart for threads of
    // one process and for different processes.
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(fileName);
    // The temporary file sits in the target's own folder, so link and rename stay on one file
    // system; for "/data/state.bin" it is "/data/.state.bin.new-<pid>-<n>".
    const QByteArray temp = QFile::encodeName(
        QStringLiteral("%1/.%2.new-%3-%4").arg(info.path(), info.fileName()).arg(::getpid()).arg(counter.fetch_add(1)));
    // O_EXCL makes the open fail on an existing name instead of reusing it, and O_NOFOLLOW refuses
    // a link planted there.
    const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(errno)));
        return {};
    }
    // fchmod sets exactly 0600 whatever the umask is, and ftruncate extends the file with zeros,
    // so it has its full size before it ever appears under the real name.
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, off_t(size)) != 0) {
        SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(errno)));
        ::close(fd);
        ::unlink(temp.constData());
        return {};
    }
    ::close(fd);
    // The file is closed here; the caller links or renames the returned path and unlinks it
    // afterwards.
    return temp;
}

} // namespace

// Only the mapping needs releasing, because Open closes the descriptor once the file is mapped.
MappedFile::~MappedFile()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

// Does nothing on an object that has no mapping.
void MappedFile::FlushAsync() const
{
    if (m_data)
        ::msync(m_data, m_size, MS_ASYNC);
}

std::unique_ptr<MappedFile> MappedFile::Open(const QString& fileName, std::size_t size, Access access, QString* error)
{
    // Allocated before the loop, because the flags it carries are set across several passes.
    std::unique_ptr<MappedFile> file(new MappedFile);
    const bool writable = access == Access::ReadWrite;
    const QByteArray path = QFile::encodeName(fileName);
    if (fileName.isEmpty()) {
        SetError(error, QStringLiteral("No file name"));
        return nullptr;
    }
    // Each pass either returns or changes what lies at the path (creation or replacement) and
    // reopens it.
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const int fd = ::open(path.constData(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            // Only a read-write open with a nonzero size may create the file; for ReadOnly or size
            // 0 a missing file is an error.
            if (err != ENOENT || !writable || size == 0) {
                SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(err)));
                return nullptr;
            }
            const QByteArray temp = makeFullFile(fileName, size, error);
            if (temp.isEmpty())
                return nullptr;
            // link, not rename: a file another process made meanwhile wins.
            const int linked = ::link(temp.constData(), path.constData());
            // errno is saved before unlink can overwrite it.
            const int linkError = errno;
            ::unlink(temp.constData());
            // EEXIST means another process linked its file first; that case falls through to the
            // reopen like a success.
            if (linked != 0 && linkError != EEXIST) {
                SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(linkError)));
                return nullptr;
            }
            // The next pass opens whichever file the path names now and checks it like any other
            // file.
            continue;
        }
        struct stat st { };
        // Because of O_NOFOLLOW, a symbolic link at the path already fails at open; this check
        // refuses folders, devices and FIFOs.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            SetError(error, QStringLiteral("%1 is not a file").arg(fileName));
            return nullptr;
        }
        // What is written into a file another user made, that user reads.
        if (writable && st.st_uid != ::geteuid()) {
            ::close(fd);
            SetError(error, QStringLiteral("%1 belongs to another user").arg(fileName));
            return nullptr;
        }
        // Size 0 accepts any size. For example, a 100-byte file opened with size 4096 is replaced
        // when writable and refused when read-only.
        if (size > 0 && std::size_t(st.st_size) != size) {
            if (!writable) {
                ::close(fd);
                SetError(error, QStringLiteral("%1 has %2 bytes, not %3").arg(fileName).arg(st.st_size).arg(size));
                return nullptr;
            }
            // Replace it. Processes that find the same wrong file take turns
            // on it, and only the first replaces it: the others find the path
            // naming another file by then.
            if (::flock(fd, LOCK_EX) == 0 && SameFile(path, fd)) {
                const QByteArray temp = makeFullFile(fileName, size, error);
                if (temp.isEmpty()) {
                    ::close(fd);
                    return nullptr;
                }
                // rename swaps the name over in one step; processes that still map the old file
                // keep the old one.
                if (::rename(temp.constData(), path.constData()) != 0) {
                    const int err = errno;
                    ::unlink(temp.constData());
                    ::close(fd);
                    SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(err)));
                    return nullptr;
                }
                file->m_replaced = true;
            }
            // Set by every process that found the wrong-sized file, whether or not it did the
            // replacement itself.
            file->m_existed = true;
            ::close(fd);
            continue;
        }
        // Reached only in size-0 mode, because with a nonzero size a file that is not of that
        // exact size was handled above.
        if (st.st_size <= 0) {
            ::close(fd);
            SetError(error, QStringLiteral("%1 is empty").arg(fileName));
            return nullptr;
        }
        // Maps the whole current size; write access is asked for only in ReadWrite mode. errno is
        // saved before close.
        void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
        const int err = errno;
        ::close(fd); // the mapping keeps the file
        if (p == MAP_FAILED) {
            SetError(error, QStringLiteral("%1: %2").arg(fileName, ErrorText(err)));
            return nullptr;
        }
        file->m_data = p;
        file->m_size = std::size_t(st.st_size);
        // A file found at the right size on the first pass existed before. A file first found on a
        // later pass keeps the flag false unless the replace branch set it.
        if (attempt == 0)
            file->m_existed = true;
        return file;
    }
    // Reached only after MaxAttempts passes without a usable file.
    SetError(error, QStringLiteral("%1 could not be opened").arg(fileName));
    return nullptr;
}

} // namespace ipc
