#include "platform/registry/RegistryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace registry {

namespace {

constexpr std::int64_t RootId = 1;
constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;
constexpr int BusyTimeoutMs = 10000;
// The log is written back after about this many pages (1 MiB) and then
// rewritten from its start: overwriting blocks it already has makes a
// commit's flush cheaper than appending, which must also flush the file's
// size. What grew beyond the limit is cut off again.
constexpr int AutoCheckpointPages = 256;
constexpr std::int64_t LogSizeLimit = 2 * 1024 * 1024;

std::atomic<bool> g_userReadOnly{false};
std::atomic<bool> g_machineReadOnly{false};

bool forcedReadOnly(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return g_userReadOnly;
    if (root == HKEY_LOCAL_MACHINE)
        return g_machineReadOnly;
    return false;
}

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

// The read cache's hash of a name's 16-bit units, four at a time. Not Qt's
// qHash: where the processor has AES, Qt hashes strings of fewer than eight
// units through it, and on some machines that costs over 100 ns a call, more
// than the rest of a cached read. This costs the same everywhere (it is
// texthash::HashUnits of the utilities, which lie above the store).
std::size_t unitsHash(QStringView s, std::uint64_t seed)
{
    constexpr std::uint64_t Mul = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 p = static_cast<unsigned __int128>(a ^ b) * Mul;
        return std::uint64_t(p) ^ std::uint64_t(p >> 64);
    };
    std::uint64_t h = mix(seed, std::uint64_t(s.size()));
    const char16_t* p = s.utf16();
    qsizetype n = s.size();
    for (; n >= 4; p += 4, n -= 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, sizeof chunk);
        h = mix(h, chunk);
    }
    if (n > 0) {
        std::uint64_t tail = 0;
        for (qsizetype i = 0; i < n; ++i)
            tail |= std::uint64_t(p[i]) << (16 * i);
        h = mix(h, tail);
    }
    return std::size_t(mix(h, Mul));
}

// Splits a key path into its names; nothing when a name is too long.
std::optional<QStringList> splitPath(const QString& path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p.size() > MaxKeyNameLength)
            return std::nullopt;
    }
    return parts;
}

bool writableDir(const QString& dir)
{
    // The nearest existing folder decides whether the rest can be made.
    QString d = dir;
    while (!d.isEmpty() && !QFileInfo::exists(d)) {
        const QString up = QFileInfo(d).path();
        if (up == d)
            break;
        d = up;
    }
    return !d.isEmpty() && ::access(QFile::encodeName(d).constData(), W_OK) == 0;
}

bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

mode_t fileMode(HKEY root)
{
    return root == HKEY_CURRENT_USER ? 0600 : 0644;
}

mode_t folderMode(HKEY root)
{
    return root == HKEY_CURRENT_USER ? 0700 : 0755;
}

bool setError(QString* error, const QString& e)
{
    if (error)
        *error = e;
    return false;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Sets a file's rights when they differ. Setting them anyway writes the
// file's metadata to the journal, some 20 µs a file at every start.
void ensureMode(const QString& path, mode_t mode)
{
    const QByteArray name = encoded(path);
    struct stat st { };
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 07777) == mode)
        return;
    ::chmod(name.constData(), mode);
}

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

} // namespace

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

// One open database per store file, shared by every key of the process.
class Connection {
public:
    Connection(HKEY r, QString p, bool w) : root(r), path(std::move(p)), writable(w), gate(path + "-lock", fileMode(r))
    {
        std::lock_guard lock(g_openStoresMutex);
        ++g_openStores[path];
    }
    ~Connection()
    {
        for (auto& [sql, stmt] : stmts)
            sqlite3_finalize(stmt);
        // sqlite3_close refuses while anything is left unfinished; then the
        // files stay open and the index is left alone.
        const bool opened = db != nullptr;
        const bool closed = sqlite3_close(db) == SQLITE_OK;
        if (!closed)
            sqlite3_close_v2(db);
        std::lock_guard lock(g_openStoresMutex);
        if (--g_openStores[path] > 0)
            return;
        g_openStores.erase(path);
        if (opened && closed && canWrite())
            emptySharedIndex(path);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        if (damaged)
            return nullptr;
        auto it = stmts.find(sql);
        if (it != stmts.end())
            return it->second;
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            note(rc);
            sqlite3_finalize(s);
            return nullptr;
        }
        stmts.emplace(sql, s);
        return s;
    }

    // Looks at a result code; damage is reported once and the file set
    // aside, and from then on this connection only fails.
    int note(int rc);

    QString error() const { return damaged ? damage : QString::fromUtf8(sqlite3_errmsg(db)); }

    bool canWrite() const { return writable && !forcedReadOnly(root); }

    // A process that wrote writes the log back when it closes the store.
    void markWritten()
    {
        if (!wrote)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        wrote = true;
    }

    // Every write drops the cache; clearing a map wipes all its buckets
    // even when it holds nothing, which cost a bulk import most of its time.
    void dropCache()
    {
        if (!pathIds.empty())
            pathIds.clear();
        if (!values.empty())
            values.clear();
        haveHeader = false;
    }

    // A cached value's place: the key and the name as spelled. Looked up
    // through a view, so that a cached read copies no name.
    struct ValueSlot {
        std::int64_t key;
        QString name;
    };
    struct SlotView {
        std::int64_t key;
        QStringView name;
    };
    struct SlotHash {
        using is_transparent = void;
        std::size_t operator()(const ValueSlot& s) const { return unitsHash(s.name, std::uint64_t(s.key)); }
        std::size_t operator()(const SlotView& s) const { return unitsHash(s.name, std::uint64_t(s.key)); }
    };
    struct SlotEqual {
        using is_transparent = void;
        template<typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            return a.key == b.key && QStringView(a.name) == QStringView(b.name);
        }
    };
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(QStringView s) const { return unitsHash(s, 0); }
    };
    struct PathEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };

    // Reads are answered from memory while the store is unchanged: a commit
    // by any other connection changes the data version, and every write of
    // our own drops the cache. Names are kept as the caller spelled them, so
    // that a repeated read folds no case.
    std::int64_t dataVersion = -1;
    // The log index header as last seen: while it is unchanged nobody has
    // committed, and the data version need not be asked (which takes locks).
    bool haveHeader = false;
    std::array<unsigned char, 48> header{};
    const volatile unsigned char* shm = nullptr; // mapped once, kept while open
    bool shmTried = false;
    std::unordered_map<QString, std::int64_t, PathHash, PathEqual> pathIds; // path from the root as spelled; -1 missing
    std::unordered_map<ValueSlot, std::optional<Value>, SlotHash, SlotEqual> values;

    HKEY root;
    QString path;
    sqlite3* db = nullptr;
    bool writable;
    dev_t device = 0;
    ino_t inode = 0;
    std::atomic<bool> damaged{false};
    QString damage;
    bool wrote = false;
    bool writeReady = false; // the writers' settings are made
    int batchDepth = 0;
    WriterGate gate;
    std::recursive_mutex mutex;

private:
    std::unordered_map<const char*, sqlite3_stmt*> stmts;
};

namespace {

// Under a lock on the folder, so that two processes meeting the same damage
// do not both move files: the second finds another file at the path.
void setAside(Connection& c)
{
    const QByteArray dirName = encoded(QFileInfo(c.path).path());
    const int dir = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    ::flock(dir, LOCK_EX);
    struct stat st { };
    if (::stat(encoded(c.path).constData(), &st) == 0 && st.st_dev == c.device && st.st_ino == c.inode) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = c.path + QStringLiteral(".damaged-") + stamp;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = c.path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        if (::rename(encoded(c.path).constData(), encoded(aside).constData()) == 0) {
            // The log belongs to the damaged file; the index goes too, so
            // that the fresh store starts one of its own.
            for (const char* suffix : {"-wal", "-shm"})
                ::rename(encoded(c.path + suffix).constData(), encoded(aside + suffix).constData());
            c.damage += QStringLiteral("; set aside as %1, a fresh store is started").arg(aside);
        }
    }
    ::flock(dir, LOCK_UN);
    ::close(dir);
}

} // namespace

int Connection::note(int rc)
{
    if (!isDamage(rc) || damaged)
        return rc;
    damage = QStringLiteral("The settings store %1 is damaged (%2)").arg(path, QString::fromUtf8(sqlite3_errstr(rc)));
    if (canWrite())
        setAside(*this);
    // Once per file and process: a store that cannot be set aside (read
    // only) is met again by every later call.
    static std::mutex reportedMutex;
    static std::set<std::pair<dev_t, ino_t>> reported;
    bool first;
    {
        std::lock_guard lock(reportedMutex);
        first = reported.emplace(device, inode).second;
    }
    if (first)
        std::fprintf(stderr, "%s\n", damage.toLocal8Bit().constData());
    damaged = true;
    return rc;
}

namespace {

// Names are handed to SQLite as UTF-8 of our own making and read back the
// same way. SQLite's own conversions lose some: from UTF-16 it pairs a lone
// surrogate with whatever follows it, and back it reads U+FFFE, U+FFFF and
// surrogates as U+FFFD, so such a name was written but could never be found
// again by the name the store listed. Here every 16-bit unit survives: a
// surrogate pair becomes the four bytes of its character, any other unit
// (a lone surrogate too) the one to three bytes UTF-8 gives its value. Valid
// text gives the very bytes SQLite made of it, so stores written before read
// and compare as they did.
QByteArray nameBytes(QStringView name)
{
    QByteArray out;
    out.reserve(name.size() * 3);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The way back; a byte that starts no sequence nameBytes writes (which only
// a foreign writer could have stored) reads as U+FFFD.
QString nameFromBytes(const unsigned char* p, qsizetype n)
{
    QString out;
    out.reserve(n);
    const auto continuation = [&](qsizetype at) { return at < n && (p[at] & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t c = 0xFFFD;
        qsizetype length = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b < 0xE0 && continuation(i + 1)) {
            c = char32_t((b & 0x1F) << 6 | (p[i + 1] & 0x3F));
            length = 2;
        } else if (b >= 0xE0 && b < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            const char32_t v = char32_t((b & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            if (v >= 0x800) {
                c = v;
                length = 3;
            }
        } else if (b >= 0xF0 && b < 0xF5 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            const char32_t v = char32_t((b & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6
                                        | (p[i + 3] & 0x3F));
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                length = 4;
            }
        }
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        i += length;
    }
    return out;
}

// A cached statement, reset and unbound when it goes out of scope.
class Stmt {
public:
    Stmt(Connection& c, const char* sql) : m_c(c), m_stmt(c.prepare(sql)) { }
    ~Stmt()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, const QString& s)
    {
        const QByteArray bytes = nameBytes(s);
        sqlite3_bind_text64(m_stmt, i, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindBlob(int i, const void* data, qsizetype n)
    {
        sqlite3_bind_blob64(m_stmt, i, n ? data : "", sqlite3_uint64(n), SQLITE_TRANSIENT);
    }
    int step() { return m_c.note(sqlite3_step(m_stmt)); }

    QString text(int col) const
    {
        const auto* p = sqlite3_column_text(m_stmt, col);
        return p ? nameFromBytes(p, sqlite3_column_bytes(m_stmt, col)) : QString();
    }
    QByteArray blob(int col) const
    {
        const void* p = sqlite3_column_blob(m_stmt, col);
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
    }

private:
    Connection& m_c;
    sqlite3_stmt* m_stmt;
};

// Runs one of the transaction statements, prepared once.
bool run(Connection& c, const char* sql)
{
    Stmt s(c, sql);
    return s && s.step() == SQLITE_DONE;
}

// Also on a damaged connection: an open transaction must not keep the lock.
void rollback(Connection& c)
{
    if (!sqlite3_get_autocommit(c.db) && !run(c, "ROLLBACK"))
        sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The settings a writer needs, made before a connection's first write
// transaction, so that a process that only reads parses none of them. WAL
// lets readers go on while one process writes; FULL makes each commit
// durable before the call returns. On a store already in WAL mode none of
// this writes anything.
bool readyToWrite(Connection& c)
{
    if (c.writeReady)
        return true;
    const QByteArray pragmas = "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint="
        + QByteArray::number(AutoCheckpointPages) + "; PRAGMA journal_size_limit=" + QByteArray::number(LogSizeLimit);
    if (c.note(sqlite3_exec(c.db, pragmas.constData(), nullptr, nullptr, nullptr)) != SQLITE_OK)
        return false;
    Stmt mode(c, "PRAGMA journal_mode=WAL");
    c.writeReady = mode && mode.step() == SQLITE_ROW && mode.text(0) == QLatin1String("wal");
    return c.writeReady;
}

// Takes this process's turn at the store's gate and opens a write
// transaction; on failure gives the turn back and says why.
bool beginWriting(Connection& c, QString* error)
{
    if (!c.gate.acquire(BusyTimeoutMs))
        return setError(error,
                        QStringLiteral("The settings store is busy: another process has been writing for too long"));
    QString why;
    if (!readyToWrite(c))
        why = QStringLiteral("Cannot prepare %1 for writing: %2").arg(c.path, c.error());
    else if (!run(c, "BEGIN IMMEDIATE"))
        why = c.error();
    else
        return true;
    c.gate.release();
    return setError(error, why);
}

constexpr std::size_t MaxCached = 4096;

// The first copy of the WAL index header in the shared-memory file (its
// documented layout: 48 bytes, rewritten by every commit and checkpoint).
// Nothing when the store has no shared index, or a writer is mid-update.
// The region stays mapped at one address while the connection is open.
std::optional<std::array<unsigned char, 48>> walHeader(Connection& c)
{
    if (!c.shm) {
        if (c.shmTried)
            return std::nullopt;
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
            return std::nullopt;
        volatile void* region = nullptr;
        if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region)
            return std::nullopt; // not created yet: asked again next time
        c.shmTried = true;
        c.shm = static_cast<const volatile unsigned char*>(region);
    }
    std::array<unsigned char, 48> first{};
    std::array<unsigned char, 48> second{};
    // Both copies are read as SQLite reads them: a writer updates the second
    // copy first, so equal copies mean a header that is not being changed.
    const auto* bytes = const_cast<const unsigned char*>(c.shm);
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(first.data(), bytes, 48);
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(second.data(), bytes + 48, 48);
    if (first != second)
        return std::nullopt;
    return first;
}

void syncCache(Connection& c)
{
    if (c.damaged) {
        // Nothing remembered from a damaged store is answered any more.
        c.dropCache();
        return;
    }
    const auto header = walHeader(c);
    if (header && c.haveHeader && *header == c.header)
        return;
    c.haveHeader = header.has_value();
    if (header)
        c.header = *header;
    Stmt s(c, "PRAGMA data_version");
    const std::int64_t version = s && s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -2;
    if (version != c.dataVersion || version == -2 || c.values.size() > MaxCached || c.pathIds.size() > MaxCached) {
        c.dropCache();
        c.dataVersion = version;
        c.haveHeader = header.has_value() && version != -2;
        if (header)
            c.header = *header;
    }
}

// One write transaction, unless a WriteBatch already holds one. Rolls back
// when not committed. Writers of this store queue at its gate first.
class Tx {
public:
    explicit Tx(Connection& c) : m_c(c)
    {
        m_c.dropCache();
        if (m_c.batchDepth > 0) {
            m_ok = true;
            return;
        }
        m_ok = beginWriting(m_c, &m_error);
        m_own = m_ok;
    }
    ~Tx()
    {
        if (m_own) {
            rollback(m_c);
            m_c.gate.release();
        }
        m_c.dropCache();
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error.isEmpty() ? m_c.error() : m_error; }
    bool commit()
    {
        if (!m_own)
            return m_ok;
        m_own = false;
        const bool committed = run(m_c, "COMMIT");
        if (committed)
            m_c.markWritten();
        else
            rollback(m_c);
        m_c.gate.release();
        return committed;
    }

private:
    Connection& m_c;
    bool m_ok = false;
    bool m_own = false;
    QString m_error;
};

const char* const SchemaSql = R"(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS vals(
  seq INTEGER PRIMARY KEY,
  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fold TEXT NOT NULL,
  kind INTEGER NOT NULL,
  data BLOB,
  UNIQUE(key, fold));
INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '');
)";

std::mutex g_cacheMutex;
std::map<QString, std::shared_ptr<Connection>>& cache()
{
    static std::map<QString, std::shared_ptr<Connection>> c;
    return c;
}

// The SQLite file layer stores are opened through (SetFileLayer), under
// g_cacheMutex; empty for SQLite's own.
QByteArray& fileLayer()
{
    static QByteArray name;
    return name;
}

// The folder and files of a store this process may write get the store's
// rights, whatever they had: the user's are the user's alone.
bool prepareFiles(HKEY root, const QString& path, QString* error)
{
    const QString dir = QFileInfo(path).path();
    const bool madeDir = !QFileInfo::exists(dir);
    if (madeDir && !QDir().mkpath(dir))
        return setError(error, QStringLiteral("Cannot create folder for %1").arg(path));
    if (madeDir || root == HKEY_CURRENT_USER)
        ensureMode(dir, folderMode(root));
    // Made here, not by SQLite, so that it never exists with wider rights.
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, fileMode(root));
    if (fd >= 0)
        ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-lock"})
        ensureMode(path + suffix, fileMode(root));
    return true;
}

struct Opened {
    std::shared_ptr<Connection> conn;
    ReadStatus status = ReadStatus::Failed;
    QString error;
};

// Page buffers are taken as they are needed: by default SQLite allocates a
// block of twenty at every open, and touching it cost the program's start
// some 30 page faults for its two stores, which hold a few pages each.
// Memory statistics, which nothing here reads, cost a lock on every
// allocation. Set before SQLite starts; later calls are refused harmlessly.
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

Opened openConnection(HKEY root, bool forWrite)
{
    Opened result;
    auto fail = [&](const QString& e, ReadStatus status = ReadStatus::Failed) {
        result.status = status;
        result.error = e;
        result.conn.reset();
        return result;
    };
    const QString path = DatabasePath(root);
    if (path.isEmpty())
        return fail(QStringLiteral("Root key not supported"));
    {
        // An open connection serves without asking the file system again.
        std::lock_guard lock(g_cacheMutex);
        auto& c = cache();
        if (auto it = c.find(path); it != c.end() && !it->second->damaged && (!forWrite || it->second->canWrite())) {
            result.conn = it->second;
            result.status = ReadStatus::Found;
            return result;
        }
    }
    const bool writable = IsRootWritable(root);
    if (forWrite && !writable)
        return fail(QStringLiteral("Access denied"));

    std::lock_guard lock(g_cacheMutex);
    auto& c = cache();
    if (auto it = c.find(path); it != c.end() && !it->second->damaged && (it->second->writable || !writable)) {
        result.conn = it->second;
        result.status = ReadStatus::Found;
        return result;
    }

    QString error;
    if (!QFileInfo::exists(path) && !forWrite)
        return fail(QStringLiteral("Key not found"), ReadStatus::NotFound);
    if (writable && !prepareFiles(root, path, &error))
        return fail(error);

    configureSqliteOnce();
    auto conn = std::make_shared<Connection>(root, path, writable);
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY)
        | SQLITE_OPEN_NOMUTEX;
    const QByteArray& layer = fileLayer();
    if (sqlite3_open_v2(encoded(path).constData(), &conn->db, flags, layer.isEmpty() ? nullptr : layer.constData())
        != SQLITE_OK)
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, conn->error()));
    struct stat st { };
    if (::stat(encoded(path).constData(), &st) == 0) {
        conn->device = st.st_dev;
        conn->inode = st.st_ino;
    }
    sqlite3_busy_timeout(conn->db, BusyTimeoutMs);
    // Only a process that wrote writes the log back when it closes: exiting
    // after reading flushes nothing.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (writable) {
        // The log files stay when the last writer closes, so that users who
        // may only read the store can still open it.
        int persist = 1;
        sqlite3_file_control(conn->db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    }
    // The schema is looked at without a write lock; it is made only when
    // missing, so that a reader never waits for a busy writer.
    int tables = -1;
    {
        Stmt s(*conn, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')");
        if (s && s.step() == SQLITE_ROW)
            tables = int(sqlite3_column_int64(s.get(), 0));
    }
    if (tables < 0)
        return fail(conn->damaged ? conn->damage : QStringLiteral("Cannot read %1: %2").arg(path, conn->error()));
    if (tables < 2) {
        // A store without its tables holds nothing; only a writer makes them.
        if (!writable || !forWrite)
            return fail(QStringLiteral("Key not found"), ReadStatus::NotFound);
        Tx tx(*conn);
        if (!tx.ok() || conn->note(sqlite3_exec(conn->db, SchemaSql, nullptr, nullptr, nullptr)) != SQLITE_OK
            || !tx.commit())
            return fail(QStringLiteral("Cannot prepare %1: %2").arg(path, tx.error()));
    }
    if (writable) {
        // SQLite makes the log files with the database's rights; ones left
        // from before are set again.
        for (const char* suffix : {"-wal", "-shm"})
            ensureMode(path + suffix, fileMode(root));
    }
    c[path] = conn;
    result.conn = conn;
    result.status = ReadStatus::Found;
    return result;
}

std::shared_ptr<Connection> openConnection(HKEY root, bool forWrite, QString* error)
{
    Opened o = openConnection(root, forWrite);
    if (!o.conn)
        setError(error, o.error);
    return o.conn;
}

// A key id found, missing, or not readable.
struct Id {
    ReadStatus status = ReadStatus::NotFound;
    std::int64_t id = 0;
    explicit operator bool() const { return status == ReadStatus::Found; }
};

Id findChild(Connection& c, std::int64_t parent, const QString& name)
{
    Stmt s(c, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    if (!s)
        return {ReadStatus::Failed};
    s.bind(1, parent);
    s.bind(2, fold(name));
    const int rc = s.step();
    if (rc == SQLITE_ROW)
        return {ReadStatus::Found, sqlite3_column_int64(s.get(), 0)};
    return {rc == SQLITE_DONE ? ReadStatus::NotFound : ReadStatus::Failed};
}

Id resolve(Connection& c, std::int64_t from, const QStringList& parts)
{
    Id id{ReadStatus::Found, from};
    for (const QString& p : parts) {
        id = findChild(c, id.id, p);
        if (!id)
            return id;
    }
    return id;
}

// A path from the root, through the cache.
Id resolveFromRoot(Connection& c, const QStringList& parts)
{
    syncCache(c);
    const QString key = parts.join(u'\\');
    if (auto it = c.pathIds.find(key); it != c.pathIds.end())
        return it->second < 0 ? Id{ReadStatus::NotFound} : Id{ReadStatus::Found, it->second};
    const Id id = resolve(c, RootId, parts);
    if (id.status != ReadStatus::Failed)
        c.pathIds.emplace(key, id ? id.id : -1);
    return id;
}

ReadResult<Value> loadValue(Connection& c, std::int64_t key, const QString& name)
{
    ReadResult<Value> result;
    syncCache(c);
    if (auto it = c.values.find(Connection::SlotView{key, name}); it != c.values.end()) {
        if (it->second) {
            result.status = ReadStatus::Found;
            result.value = *it->second;
        }
        return result;
    }
    Stmt s(c, "SELECT kind, data FROM vals WHERE key=?1 AND fold=?2");
    if (!s) {
        result.status = ReadStatus::Failed;
        result.error = c.error();
        return result;
    }
    s.bind(1, key);
    s.bind(2, fold(name));
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
        Value v;
        v.kind = std::uint32_t(sqlite3_column_int64(s.get(), 0));
        switch (v.kind) {
        case rkString:
        case rkExpandString: {
            // Strings are kept as their 16-bit units, so nothing is lost.
            const QByteArray raw = s.blob(1);
            v.text = QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
            break;
        }
        case rkInteger:
            v.integer = std::int32_t(sqlite3_column_int64(s.get(), 1));
            break;
        default:
            v.bytes = s.blob(1);
            break;
        }
        result.status = ReadStatus::Found;
        result.value = std::move(v);
        c.values.emplace(Connection::ValueSlot{key, name}, result.value);
    } else if (rc == SQLITE_DONE) {
        c.values.emplace(Connection::ValueSlot{key, name}, std::nullopt);
    } else {
        result.status = ReadStatus::Failed;
        result.error = c.error();
    }
    return result;
}

ReadStatus keyAlive(Connection& c, std::int64_t id)
{
    Stmt s(c, "SELECT 1 FROM keys WHERE id=?1");
    if (!s)
        return ReadStatus::Failed;
    s.bind(1, id);
    const int rc = s.step();
    return rc == SQLITE_ROW ? ReadStatus::Found : rc == SQLITE_DONE ? ReadStatus::NotFound : ReadStatus::Failed;
}

// How many levels below the root a key lies; nothing when it cannot be told.
std::optional<int> keyDepth(Connection& c, std::int64_t id)
{
    if (id == RootId)
        return 0;
    Stmt s(c,
           "WITH RECURSIVE up(id, depth) AS (SELECT ?1, 0 UNION ALL "
           "SELECT k.parent, up.depth + 1 FROM keys k JOIN up ON k.id=up.id WHERE k.parent IS NOT NULL) "
           "SELECT max(depth) FROM up");
    if (!s)
        return std::nullopt;
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return int(sqlite3_column_int64(s.get(), 0));
}

// How many levels the branch at a key reaches below it; nothing when it
// cannot be told.
std::optional<int> branchHeight(Connection& c, std::int64_t id)
{
    Stmt s(c,
           "WITH RECURSIVE sub(id, height) AS (SELECT ?1, 0 UNION ALL "
           "SELECT k.id, sub.height + 1 FROM keys k JOIN sub ON k.parent=sub.id) "
           "SELECT max(height) FROM sub");
    if (!s)
        return std::nullopt;
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return int(sqlite3_column_int64(s.get(), 0));
}

QString tooDeep()
{
    return QStringLiteral("The key would lie more than %1 levels deep").arg(MaxKeyDepth);
}

// Inside a transaction: the key at parts below `from`, made where missing.
// Nothing, with *tooDeepKey set, when it would lie deeper than MaxKeyDepth.
std::optional<std::int64_t> createPath(Connection& c, std::int64_t from, const QStringList& parts,
                                       bool* tooDeepKey = nullptr)
{
    if (parts.size() > MaxKeyDepth || from != RootId) {
        const auto depth = keyDepth(c, from);
        if (!depth || *depth + parts.size() > MaxKeyDepth) {
            if (tooDeepKey && depth)
                *tooDeepKey = true;
            return std::nullopt;
        }
    }
    std::int64_t id = from;
    for (const QString& p : parts) {
        const Id child = findChild(c, id, p);
        if (child.status == ReadStatus::Failed)
            return std::nullopt;
        if (child) {
            id = child.id;
            continue;
        }
        Stmt s(c, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
        if (!s)
            return std::nullopt;
        s.bind(1, id);
        s.bind(2, p);
        s.bind(3, fold(p));
        if (s.step() != SQLITE_DONE)
            return std::nullopt;
        id = sqlite3_last_insert_rowid(c.db);
    }
    return id;
}

bool deleteBranch(Connection& c, std::int64_t id)
{
    Stmt v(c,
           "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
           "DELETE FROM vals WHERE key IN (SELECT id FROM sub)");
    if (!v)
        return false;
    v.bind(1, id);
    if (v.step() != SQLITE_DONE)
        return false;
    Stmt k(c,
           "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id) "
           "DELETE FROM keys WHERE id IN (SELECT id FROM sub)");
    if (!k)
        return false;
    k.bind(1, id);
    return k.step() == SQLITE_DONE;
}

} // namespace

// ---- Value ---------------------------------------------------------------

Value Value::String(const QString& s, bool expandable)
{
    Value v;
    v.kind = expandable ? rkExpandString : rkString;
    v.text = s;
    return v;
}

Value Value::Integer(std::int32_t i)
{
    Value v;
    v.kind = rkInteger;
    v.integer = i;
    return v;
}

Value Value::Binary(const QByteArray& b, std::uint32_t kind)
{
    Value v;
    v.kind = kind;
    v.bytes = b;
    return v;
}

std::uint32_t Value::DataSize() const
{
    switch (kind) {
    case rkString:
    case rkExpandString:
        return std::uint32_t(text.size() + 1) * 2;
    case rkInteger:
        return 4;
    default:
        return std::uint32_t(bytes.size());
    }
}

// ---- Key -----------------------------------------------------------------

Key::Key(std::shared_ptr<Connection> c, HKEY root, std::int64_t id, QString path, Access access)
    : m_conn(std::move(c))
    , m_root(root)
    , m_id(id)
    , m_path(std::move(path))
    , m_access(access)
{
}

Key::~Key() = default;

bool Key::fail(const QString& message) const
{
    m_error = message;
    return false;
}

std::unique_ptr<Key> Key::Open(HKEY root, const QString& path, bool create, Access access, QString* error)
{
    if (create)
        access = Access::Write;
    const auto parts = splitPath(path);
    if (!parts) {
        setError(error, QStringLiteral("Key name too long"));
        return nullptr;
    }
    if (!create) {
        Found found = Find(root, path, access);
        if (!found.key)
            setError(error, found.error);
        return std::move(found.key);
    }
    auto conn = openConnection(root, true, error);
    if (!conn)
        return nullptr;
    std::lock_guard lock(conn->mutex);
    if (!conn->canWrite()) {
        setError(error, QStringLiteral("Access denied"));
        return nullptr;
    }
    Tx tx(*conn);
    if (!tx.ok()) {
        setError(error, tx.error());
        return nullptr;
    }
    bool deep = false;
    const auto id = createPath(*conn, RootId, *parts, &deep);
    if (!id || !tx.commit()) {
        setError(error, deep ? tooDeep() : conn->error());
        return nullptr;
    }
    return std::unique_ptr<Key>(new Key(conn, root, *id, parts->join(u'\\'), Access::Write));
}

Key::Found Key::Find(HKEY root, const QString& path, Access access)
{
    Found found;
    const auto parts = splitPath(path);
    if (!parts) {
        found.status = ReadStatus::Failed;
        found.error = QStringLiteral("Key name too long");
        return found;
    }
    Opened opened = openConnection(root, access == Access::Write);
    if (!opened.conn) {
        found.status = opened.status;
        found.error = opened.error;
        return found;
    }
    auto& conn = opened.conn;
    std::lock_guard lock(conn->mutex);
    if (access == Access::Write && !conn->canWrite()) {
        found.status = ReadStatus::Failed;
        found.error = QStringLiteral("Access denied");
        return found;
    }
    const Id id = resolveFromRoot(*conn, *parts);
    found.status = id.status;
    if (!id) {
        found.error = id.status == ReadStatus::NotFound ? QStringLiteral("Key not found") : conn->error();
        return found;
    }
    found.key.reset(new Key(conn, root, id.id, parts->join(u'\\'), access));
    return found;
}

bool Key::Exists(HKEY root, const QString& path)
{
    const auto parts = splitPath(path);
    if (!parts)
        return false;
    auto conn = openConnection(root, false, nullptr);
    if (!conn)
        return false;
    std::lock_guard lock(conn->mutex);
    return bool(resolveFromRoot(*conn, *parts));
}

namespace {

// Runs a change of a whole root's tree (deleting or moving a branch) in one
// write transaction: the store opened for writing, refused when read-only,
// committed only when change returns true. change names its own failures.
template<typename Change>
bool changeInTransaction(HKEY root, QString* error, Change change)
{
    auto conn = openConnection(root, true, error);
    if (!conn)
        return false;
    std::lock_guard lock(conn->mutex);
    if (!conn->canWrite())
        return setError(error, QStringLiteral("Access denied"));
    Tx tx(*conn);
    if (!tx.ok())
        return setError(error, tx.error());
    if (!change(*conn))
        return false;
    return tx.commit() || setError(error, conn->error());
}

} // namespace

bool Key::DeleteKey(HKEY root, const QString& path, QString* error)
{
    const auto parts = splitPath(path);
    if (!parts)
        return setError(error, QStringLiteral("Key name too long"));
    if (parts->isEmpty())
        return setError(error, QStringLiteral("The root key cannot be deleted"));
    return changeInTransaction(root, error, [&](Connection& conn) {
        const Id id = resolve(conn, RootId, *parts);
        if (!id)
            return setError(error, id.status == ReadStatus::NotFound ? QStringLiteral("Key not found") : conn.error());
        return deleteBranch(conn, id.id) || setError(error, conn.error());
    });
}

bool Key::MoveKey(HKEY root, const QString& from, const QString& to, QString* error)
{
    const auto src = splitPath(from);
    const auto dst = splitPath(to);
    if (!src || !dst)
        return setError(error, QStringLiteral("Key name too long"));
    if (src->isEmpty() || dst->isEmpty())
        return setError(error, QStringLiteral("The root key cannot be moved"));
    bool inside = dst->size() >= src->size();
    for (qsizetype i = 0; inside && i < src->size(); ++i)
        inside = fold(src->at(i)) == fold(dst->at(i));
    if (inside)
        return setError(error, QStringLiteral("Target lies inside the key"));
    return changeInTransaction(root, error, [&](Connection& conn) {
        const Id id = resolve(conn, RootId, *src);
        if (!id)
            return setError(error, id.status == ReadStatus::NotFound ? QStringLiteral("Key not found") : conn.error());
        const Id target = resolve(conn, RootId, *dst);
        if (target.status != ReadStatus::NotFound)
            return setError(error, target ? QStringLiteral("Target key exists") : conn.error());
        const auto height = branchHeight(conn, id.id);
        if (!height)
            return setError(error, conn.error());
        if (dst->size() + *height > MaxKeyDepth)
            return setError(error, tooDeep());
        const auto parent = createPath(conn, RootId, dst->mid(0, dst->size() - 1));
        if (!parent)
            return setError(error, conn.error());
        Stmt s(conn, "UPDATE keys SET parent=?1, name=?2, fold=?3 WHERE id=?4");
        if (!s)
            return setError(error, conn.error());
        s.bind(1, *parent);
        s.bind(2, dst->last());
        s.bind(3, fold(dst->last()));
        s.bind(4, id.id);
        return s.step() == SQLITE_DONE || setError(error, conn.error());
    });
}

std::unique_ptr<Key> Key::OpenSubKey(const QString& relative, bool create, Access access, QString* error) const
{
    if (create)
        access = Access::Write;
    const auto parts = splitPath(relative);
    if (!parts) {
        setError(error, QStringLiteral("Key name too long"));
        return nullptr;
    }
    std::lock_guard lock(m_conn->mutex);
    if (access == Access::Write && !m_conn->canWrite()) {
        setError(error, QStringLiteral("Access denied"));
        return nullptr;
    }
    std::optional<std::int64_t> id;
    if (create) {
        Tx tx(*m_conn);
        if (!tx.ok()) {
            setError(error, tx.error());
            return nullptr;
        }
        const ReadStatus alive = keyAlive(*m_conn, m_id);
        bool deep = false;
        if (alive == ReadStatus::Found)
            id = createPath(*m_conn, m_id, *parts, &deep);
        if (!id || !tx.commit()) {
            setError(error,
                     alive == ReadStatus::NotFound ? QStringLiteral("Key not found") :
                         deep                      ? tooDeep() :
                                                     m_conn->error());
            return nullptr;
        }
    } else {
        const Id found = resolve(*m_conn, m_id, *parts);
        const ReadStatus alive = found ? keyAlive(*m_conn, m_id) : found.status;
        if (alive != ReadStatus::Found) {
            setError(error, alive == ReadStatus::NotFound ? QStringLiteral("Key not found") : m_conn->error());
            return nullptr;
        }
        id = found.id;
    }
    QString path = m_path;
    for (const QString& p : *parts)
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + p;
    return std::unique_ptr<Key>(new Key(m_conn, m_root, *id, path, access));
}

bool Key::ValueExists(const QString& name) const
{
    return Read(name).found();
}

ReadResult<Value> Key::Read(const QString& name) const
{
    std::lock_guard lock(m_conn->mutex);
    ReadResult<Value> v = loadValue(*m_conn, m_id, name);
    if (v.status == ReadStatus::NotFound)
        v.error = QStringLiteral("Value not found");
    if (!v.found())
        fail(v.error);
    return v;
}

std::optional<Value> Key::ReadValue(const QString& name) const
{
    ReadResult<Value> v = Read(name);
    if (!v.found())
        return std::nullopt;
    return std::move(v.value);
}

std::optional<QString> Key::ReadString(const QString& name) const
{
    auto v = ReadValue(name);
    if (!v)
        return std::nullopt;
    if (v->kind != rkString && v->kind != rkExpandString) {
        fail(QStringLiteral("Invalid data type for '%1'").arg(name));
        return std::nullopt;
    }
    return v->text;
}

std::optional<std::int32_t> Key::ReadInteger(const QString& name) const
{
    auto v = ReadValue(name);
    if (!v)
        return std::nullopt;
    if (v->kind != rkInteger) {
        fail(QStringLiteral("Invalid data type for '%1'").arg(name));
        return std::nullopt;
    }
    return v->integer;
}

std::optional<QByteArray> Key::ReadBinary(const QString& name) const
{
    auto v = ReadValue(name);
    if (!v)
        return std::nullopt;
    if (v->kind == rkString || v->kind == rkExpandString || v->kind == rkInteger) {
        fail(QStringLiteral("Invalid data type for '%1'").arg(name));
        return std::nullopt;
    }
    return v->bytes;
}

bool Key::WriteValue(const QString& name, const Value& value)
{
    if (name.size() > MaxValueNameLength)
        return fail(QStringLiteral("Value name too long"));
    std::lock_guard lock(m_conn->mutex);
    if (m_access != Access::Write || !m_conn->canWrite())
        return fail(QStringLiteral("Access denied"));
    Tx tx(*m_conn);
    if (!tx.ok())
        return fail(tx.error());
    Stmt s(*m_conn,
           "INSERT INTO vals(key, name, fold, kind, data) VALUES(?1, ?2, ?3, ?4, ?5) "
           "ON CONFLICT(key, fold) DO UPDATE SET kind=excluded.kind, data=excluded.data");
    if (!s)
        return fail(m_conn->error());
    s.bind(1, m_id);
    s.bind(2, name);
    s.bind(3, fold(name));
    s.bind(4, std::int64_t(value.kind));
    switch (value.kind) {
    case rkString:
    case rkExpandString:
        s.bindBlob(5, value.text.utf16(), value.text.size() * 2);
        break;
    case rkInteger:
        s.bind(5, std::int64_t(value.integer));
        break;
    default:
        s.bindBlob(5, value.bytes.constData(), value.bytes.size());
        break;
    }
    const int rc = s.step();
    if (rc == SQLITE_CONSTRAINT)
        return fail(QStringLiteral("Key has been deleted"));
    if (rc != SQLITE_DONE || !tx.commit())
        return fail(m_conn->error());
    return true;
}

bool Key::DeleteValue(const QString& name)
{
    std::lock_guard lock(m_conn->mutex);
    if (m_access != Access::Write || !m_conn->canWrite())
        return fail(QStringLiteral("Access denied"));
    Tx tx(*m_conn);
    if (!tx.ok())
        return fail(tx.error());
    Stmt s(*m_conn, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    if (!s)
        return fail(m_conn->error());
    s.bind(1, m_id);
    s.bind(2, fold(name));
    if (s.step() != SQLITE_DONE)
        return fail(m_conn->error());
    if (sqlite3_changes(m_conn->db) == 0)
        return fail(QStringLiteral("Value not found"));
    return tx.commit() || fail(m_conn->error());
}

QStringList Key::names(const char* sql) const
{
    std::lock_guard lock(m_conn->mutex);
    QStringList names;
    Stmt s(*m_conn, sql);
    if (!s) {
        fail(m_conn->error());
        return names;
    }
    s.bind(1, m_id);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        names << s.text(0);
    if (rc != SQLITE_DONE) {
        // A listing cut short is no listing: never half of one.
        fail(m_conn->error());
        names.clear();
    }
    return names;
}

QStringList Key::ValueNames() const
{
    return names("SELECT name FROM vals WHERE key=?1 ORDER BY seq");
}

QStringList Key::SubKeyNames() const
{
    return names("SELECT name FROM keys WHERE parent=?1 ORDER BY fold");
}

bool Key::HasSubKeys() const
{
    std::lock_guard lock(m_conn->mutex);
    Stmt s(*m_conn, "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1");
    if (!s)
        return false;
    s.bind(1, m_id);
    return s.step() == SQLITE_ROW;
}

bool Key::SubKeyExists(const QString& relative) const
{
    const auto parts = splitPath(relative);
    if (!parts)
        return false;
    std::lock_guard lock(m_conn->mutex);
    return keyAlive(*m_conn, m_id) == ReadStatus::Found && bool(resolve(*m_conn, m_id, *parts));
}

bool Key::DeleteSubKey(const QString& relative)
{
    const auto parts = splitPath(relative);
    if (!parts)
        return fail(QStringLiteral("Key name too long"));
    if (parts->isEmpty())
        return fail(QStringLiteral("No subkey named"));
    std::lock_guard lock(m_conn->mutex);
    if (m_access != Access::Write || !m_conn->canWrite())
        return fail(QStringLiteral("Access denied"));
    Tx tx(*m_conn);
    if (!tx.ok())
        return fail(tx.error());
    const Id id = resolve(*m_conn, m_id, *parts);
    if (!id)
        return fail(id.status == ReadStatus::NotFound ? QStringLiteral("Key not found") : m_conn->error());
    if (!deleteBranch(*m_conn, id.id) || !tx.commit())
        return fail(m_conn->error());
    return true;
}

// ---- WriteBatch ----------------------------------------------------------

WriteBatch::WriteBatch(HKEY root)
{
    m_conn = openConnection(root, true, &m_error);
    if (!m_conn)
        return;
    m_conn->mutex.lock();
    if (!m_conn->canWrite()) {
        m_error = QStringLiteral("Access denied");
    } else if (m_conn->batchDepth > 0) {
        // Nested in another batch of this thread: joins it.
        ++m_conn->batchDepth;
        m_active = true;
        return;
    } else if (beginWriting(*m_conn, &m_error)) {
        m_conn->batchDepth = 1;
        m_active = true;
        return;
    }
    m_conn->mutex.unlock();
    m_conn.reset();
}

WriteBatch::~WriteBatch()
{
    if (!m_conn)
        return;
    if (m_active && --m_conn->batchDepth == 0) {
        rollback(*m_conn);
        m_conn->gate.release();
        m_conn->dropCache();
    }
    m_conn->mutex.unlock();
}

bool WriteBatch::Commit()
{
    if (!m_active)
        return false;
    m_active = false;
    if (--m_conn->batchDepth > 0)
        return true;
    m_conn->dropCache();
    const bool committed = run(*m_conn, "COMMIT");
    if (committed) {
        m_conn->markWritten();
    } else {
        m_error = m_conn->error();
        rollback(*m_conn);
    }
    m_conn->gate.release();
    return committed;
}

// ---- Store files ---------------------------------------------------------

QString DatabasePath(HKEY root)
{
    const QString moved = qEnvironmentVariable("FOCIMO_SETTINGS_DIR");
    if (root == HKEY_CURRENT_USER) {
        if (!moved.isEmpty())
            return moved + QStringLiteral("/user.db");
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty() || !QDir::isAbsolutePath(config))
            config = QDir::homePath() + QStringLiteral("/.config");
        return config + QStringLiteral("/focimo/user-registry.db");
    }
    if (root == HKEY_LOCAL_MACHINE) {
        if (!moved.isEmpty())
            return moved + QStringLiteral("/machine.db");
        return QStringLiteral("/var/lib/focimo/machine-registry.db");
    }
    return {};
}

bool IsRootWritable(HKEY root)
{
    if (forcedReadOnly(root))
        return false;
    const QString path = DatabasePath(root);
    if (path.isEmpty())
        return false;
    const QString dir = QFileInfo(path).path();
    if (QFileInfo::exists(path))
        return ::access(QFile::encodeName(path).constData(), W_OK) == 0
            && ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
    return writableDir(dir);
}

void SetRootReadOnly(HKEY root, bool readOnly)
{
    if (root == HKEY_CURRENT_USER)
        g_userReadOnly = readOnly;
    else if (root == HKEY_LOCAL_MACHINE)
        g_machineReadOnly = readOnly;
}

bool Flush(HKEY root)
{
    auto conn = openConnection(root, false, nullptr);
    if (!conn)
        return false;
    std::lock_guard lock(conn->mutex);
    if (!conn->writable || conn->batchDepth > 0)
        return false;
    return sqlite3_wal_checkpoint_v2(conn->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK;
}

void CloseAll()
{
    std::lock_guard lock(g_cacheMutex);
    cache().clear();
}

void SetFileLayer(const QByteArray& vfsName)
{
    std::lock_guard lock(g_cacheMutex);
    fileLayer() = vfsName;
}

} // namespace registry
