#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace registry {

namespace {

constexpr std::int64_t RootId = 1;
constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;
constexpr int BusyTimeoutMs = 10000;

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

} // namespace

// One open database per store file, shared by every key of the process.
class Connection {
public:
    Connection(HKEY r, sqlite3* d, bool w) : root(r), db(d), writable(w) { }
    ~Connection()
    {
        for (auto& [sql, stmt] : stmts)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        auto it = stmts.find(sql);
        if (it != stmts.end())
            return it->second;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        stmts.emplace(sql, s);
        return s;
    }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }

    bool canWrite() const { return writable && !forcedReadOnly(root); }

    void dropCache()
    {
        pathIds.clear();
        values.clear();
        haveHeader = false;
    }

    struct ValueSlot {
        std::int64_t key;
        QString fold;
        bool operator==(const ValueSlot&) const = default;
    };
    struct SlotHash {
        std::size_t operator()(const ValueSlot& s) const { return qHash(s.fold, std::size_t(s.key)); }
    };

    // Reads are answered from memory while the store is unchanged: a commit
    // by any other connection changes the data version, and every write of
    // our own drops the cache.
    std::int64_t dataVersion = -1;
    // The log index header as last seen: while it is unchanged nobody has
    // committed, and the data version need not be asked (which takes locks).
    bool haveHeader = false;
    std::array<unsigned char, 48> header{};
    std::unordered_map<QString, std::int64_t> pathIds; // folded path from the root; -1 missing
    std::unordered_map<ValueSlot, std::optional<Value>, SlotHash> values;

    HKEY root;
    sqlite3* db;
    bool writable;
    int batchDepth = 0;
    std::recursive_mutex mutex;

private:
    std::unordered_map<const char*, sqlite3_stmt*> stmts;
};

namespace {

// A cached statement, reset and unbound when it goes out of scope.
class Stmt {
public:
    Stmt(Connection& c, const char* sql) : m_stmt(c.prepare(sql)) { }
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
        sqlite3_bind_text16(m_stmt, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const void* data, qsizetype n)
    {
        sqlite3_bind_blob64(m_stmt, i, n ? data : "", sqlite3_uint64(n), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }

    QString text(int col) const
    {
        const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, col));
        const int n = sqlite3_column_bytes16(m_stmt, col);
        return p ? QString::fromUtf16(p, n / 2) : QString();
    }
    QByteArray blob(int col) const
    {
        const void* p = sqlite3_column_blob(m_stmt, col);
        const int n = sqlite3_column_bytes(m_stmt, col);
        return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
    }

private:
    sqlite3_stmt* m_stmt;
};

constexpr std::size_t MaxCached = 4096;

// The first copy of the WAL index header in the shared-memory file (its
// documented layout: 48 bytes, rewritten by every commit and checkpoint).
// Nothing when the store has no shared index, or a writer is mid-update.
std::optional<std::array<unsigned char, 48>> walHeader(Connection& c)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return std::nullopt;
    volatile void* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region)
        return std::nullopt;
    std::array<unsigned char, 48> first{};
    std::array<unsigned char, 48> second{};
    // Both copies are read as SQLite reads them: a writer updates the second
    // copy first, so equal copies mean a header that is not being changed.
    const auto* bytes = const_cast<const unsigned char*>(static_cast<const volatile unsigned char*>(region));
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
        c.haveHeader = header.has_value();
        if (header)
            c.header = *header;
    }
}

// One write transaction, unless a WriteBatch already holds one. Rolls back
// when not committed.
class Tx {
public:
    explicit Tx(Connection& c) : m_c(c)
    {
        m_c.dropCache();
        if (m_c.batchDepth > 0) {
            m_ok = true;
            return;
        }
        m_ok = sqlite3_exec(m_c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        m_own = m_ok;
    }
    ~Tx()
    {
        if (m_own)
            sqlite3_exec(m_c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_c.dropCache();
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;

    bool ok() const { return m_ok; }
    bool commit()
    {
        if (!m_own)
            return m_ok;
        m_own = false;
        if (sqlite3_exec(m_c.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        sqlite3_exec(m_c.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    Connection& m_c;
    bool m_ok = false;
    bool m_own = false;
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

std::shared_ptr<Connection> openConnection(HKEY root, bool forWrite, QString* error)
{
    auto setError = [error](const QString& e) {
        if (error)
            *error = e;
        return nullptr;
    };
    const QString path = DatabasePath(root);
    if (path.isEmpty())
        return setError(QStringLiteral("Root key not supported"));
    {
        // An open connection serves without asking the file system again.
        std::lock_guard lock(g_cacheMutex);
        auto& c = cache();
        if (auto it = c.find(path); it != c.end() && (!forWrite || it->second->canWrite()))
            return it->second;
    }
    const bool writable = IsRootWritable(root);
    if (forWrite && !writable)
        return setError(QStringLiteral("Access denied"));

    std::lock_guard lock(g_cacheMutex);
    auto& c = cache();
    if (auto it = c.find(path); it != c.end() && (it->second->writable || !writable))
        return it->second;

    const bool exists = QFileInfo::exists(path);
    if (!exists && !forWrite)
        return setError(QStringLiteral("Key not found"));
    const QString dir = QFileInfo(path).path();
    if (writable && !QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir))
            return setError(QStringLiteral("Cannot create folder for %1").arg(path));
        // A user's settings are the user's alone.
        if (root == HKEY_CURRENT_USER)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    sqlite3* db = nullptr;
    const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY)
        | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    auto conn = std::make_shared<Connection>(root, db, writable);
    if (rc != SQLITE_OK)
        return setError(QStringLiteral("Cannot open %1: %2").arg(path, conn->error()));
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (writable) {
        // WAL lets readers go on while one process writes; FULL makes each
        // commit durable before the call returns.
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return setError(QStringLiteral("Cannot open %1: %2").arg(path, conn->error()));
        // The log files stay when the last writer closes, so that users who
        // may only read the store can still open it.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        Tx tx(*conn);
        if (!tx.ok() || sqlite3_exec(db, SchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK || !tx.commit())
            return setError(QStringLiteral("Cannot prepare %1: %2").arg(path, conn->error()));
    }
    c[path] = conn;
    return conn;
}

std::optional<std::int64_t> findChild(Connection& c, std::int64_t parent, const QString& name)
{
    Stmt s(c, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    if (!s)
        return std::nullopt;
    s.bind(1, parent);
    s.bind(2, fold(name));
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(s.get(), 0);
}

std::optional<std::int64_t> resolve(Connection& c, std::int64_t from, const QStringList& parts)
{
    std::int64_t id = from;
    for (const QString& p : parts) {
        const auto child = findChild(c, id, p);
        if (!child)
            return std::nullopt;
        id = *child;
    }
    return id;
}

// A path from the root, through the cache.
std::optional<std::int64_t> resolveFromRoot(Connection& c, const QStringList& parts)
{
    syncCache(c);
    const QString key = fold(parts.join(u'\\'));
    if (auto it = c.pathIds.find(key); it != c.pathIds.end())
        return it->second < 0 ? std::nullopt : std::optional<std::int64_t>(it->second);
    const auto id = resolve(c, RootId, parts);
    c.pathIds.emplace(key, id.value_or(-1));
    return id;
}

std::optional<Value> loadValue(Connection& c, std::int64_t key, const QString& name)
{
    syncCache(c);
    Connection::ValueSlot slot{key, fold(name)};
    if (auto it = c.values.find(slot); it != c.values.end())
        return it->second;
    Stmt s(c, "SELECT kind, data FROM vals WHERE key=?1 AND fold=?2");
    if (!s)
        return std::nullopt;
    s.bind(1, key);
    s.bind(2, slot.fold);
    std::optional<Value> result;
    if (s.step() == SQLITE_ROW) {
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
        result = std::move(v);
    }
    c.values.emplace(std::move(slot), result);
    return result;
}

bool keyAlive(Connection& c, std::int64_t id)
{
    Stmt s(c, "SELECT 1 FROM keys WHERE id=?1");
    if (!s)
        return false;
    s.bind(1, id);
    return s.step() == SQLITE_ROW;
}

// Inside a transaction: the key at parts below `from`, made where missing.
std::optional<std::int64_t> createPath(Connection& c, std::int64_t from, const QStringList& parts)
{
    std::int64_t id = from;
    for (const QString& p : parts) {
        if (auto child = findChild(c, id, p)) {
            id = *child;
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

bool setError(QString* error, const QString& e)
{
    if (error)
        *error = e;
    return false;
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
    auto conn = openConnection(root, access == Access::Write, error);
    if (!conn)
        return nullptr;
    std::lock_guard lock(conn->mutex);
    if (access == Access::Write && !conn->canWrite()) {
        setError(error, QStringLiteral("Access denied"));
        return nullptr;
    }
    std::optional<std::int64_t> id;
    if (create) {
        Tx tx(*conn);
        if (!tx.ok()) {
            setError(error, conn->error());
            return nullptr;
        }
        id = createPath(*conn, RootId, *parts);
        if (!id || !tx.commit()) {
            setError(error, conn->error());
            return nullptr;
        }
    } else {
        id = resolveFromRoot(*conn, *parts);
        if (!id) {
            setError(error, QStringLiteral("Key not found"));
            return nullptr;
        }
    }
    return std::unique_ptr<Key>(new Key(conn, root, *id, parts->join(u'\\'), access));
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
    return resolveFromRoot(*conn, *parts).has_value();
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
        return setError(error, conn->error());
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
        const auto id = resolve(conn, RootId, *parts);
        if (!id)
            return setError(error, QStringLiteral("Key not found"));
        return deleteBranch(conn, *id) || setError(error, conn.error());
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
        const auto id = resolve(conn, RootId, *src);
        if (!id)
            return setError(error, QStringLiteral("Key not found"));
        if (resolve(conn, RootId, *dst))
            return setError(error, QStringLiteral("Target key exists"));
        const auto parent = createPath(conn, RootId, dst->mid(0, dst->size() - 1));
        if (!parent)
            return setError(error, conn.error());
        Stmt s(conn, "UPDATE keys SET parent=?1, name=?2, fold=?3 WHERE id=?4");
        if (!s)
            return setError(error, conn.error());
        s.bind(1, *parent);
        s.bind(2, dst->last());
        s.bind(3, fold(dst->last()));
        s.bind(4, *id);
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
        if (tx.ok() && keyAlive(*m_conn, m_id))
            id = createPath(*m_conn, m_id, *parts);
        if (!id || !tx.commit()) {
            setError(error, id ? m_conn->error() : QStringLiteral("Key not found"));
            return nullptr;
        }
    } else {
        id = resolve(*m_conn, m_id, *parts);
        if (!id || !keyAlive(*m_conn, m_id)) {
            setError(error, QStringLiteral("Key not found"));
            return nullptr;
        }
    }
    QString path = m_path;
    for (const QString& p : *parts)
        path += (path.isEmpty() ? QString() : QStringLiteral("\\")) + p;
    return std::unique_ptr<Key>(new Key(m_conn, m_root, *id, path, access));
}

bool Key::ValueExists(const QString& name) const
{
    std::lock_guard lock(m_conn->mutex);
    return loadValue(*m_conn, m_id, name).has_value();
}

std::optional<Value> Key::ReadValue(const QString& name) const
{
    std::lock_guard lock(m_conn->mutex);
    auto v = loadValue(*m_conn, m_id, name);
    if (!v)
        fail(QStringLiteral("Value not found"));
    return v;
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
        return fail(m_conn->error());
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
        return fail(m_conn->error());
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
    if (!s)
        return names;
    s.bind(1, m_id);
    while (s.step() == SQLITE_ROW)
        names << s.text(0);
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
    return keyAlive(*m_conn, m_id) && resolve(*m_conn, m_id, *parts).has_value();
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
        return fail(m_conn->error());
    const auto id = resolve(*m_conn, m_id, *parts);
    if (!id)
        return fail(QStringLiteral("Key not found"));
    if (!deleteBranch(*m_conn, *id) || !tx.commit())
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
    } else if (sqlite3_exec(m_conn->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        m_conn->batchDepth = 1;
        m_active = true;
        return;
    } else {
        m_error = m_conn->error();
    }
    m_conn->mutex.unlock();
    m_conn.reset();
}

WriteBatch::~WriteBatch()
{
    if (!m_conn)
        return;
    if (m_active && --m_conn->batchDepth == 0) {
        sqlite3_exec(m_conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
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
    if (sqlite3_exec(m_conn->db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    m_error = m_conn->error();
    sqlite3_exec(m_conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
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

} // namespace registry
