// The store's files: where they lie, their rights, the read-only switches,
// the SQLite file layer, and opening a store (one connection per file).

#include "platform/registry/Transaction.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

namespace {

std::atomic<bool> g_userReadOnly{false};
std::atomic<bool> g_machineReadOnly{false};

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

} // namespace

namespace internal {

bool forcedReadOnly(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return g_userReadOnly;
    if (root == HKEY_LOCAL_MACHINE)
        return g_machineReadOnly;
    return false;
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

} // namespace internal

using namespace internal;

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
