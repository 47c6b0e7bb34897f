/*
 * Implements the values, keys and write batches declared in RegistryStore.h on top of a shared
 * Connection and its SQLite database. A Key keeps the connection and its key's row id, so every
 * call locks the connection's mutex and then either reads through the read cache (resolveFromRoot,
 * loadValue) or runs its changes in a Tx that is committed last. Failures are recorded on the key
 * by fail or handed to the caller's error string. A WriteBatch locks the mutex in its constructor
 * and unlocks it in its destructor, and counts batchDepth so that nested batches on the connection
 * share one transaction that only the outermost Commit ends.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/registry/Transaction.h"

namespace registry {

using namespace internal;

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
        // The terminating zero is counted: "abc" gives (3 + 1) * 2 = 8 bytes.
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

// m_error is mutable so const reads can record why they failed; returning false lets bool methods
// write `return fail(...)` and `ok || fail(...)`.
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
    // Without create this is a plain lookup; Find tells missing from failed, but only its error
    // text reaches the caller here.
    if (!create) {
        Found found = Find(root, path, access);
        if (!found.key)
            setError(error, found.error);
        return std::move(found.key);
    }
    auto conn = openConnection(root, true, error);
    if (!conn)
        return nullptr;
    // The mutex is held until return, so the transaction and the path creation run without other
    // threads on this connection.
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
    // deep marks a path refused for its depth, which picks tooDeep() over the connection's error.
    const auto id = createPath(*conn, RootId, *parts, &deep);
    if (!id || !tx.commit()) {
        setError(error, deep ? tooDeep() : conn->error());
        return nullptr;
    }
    // The stored path is the parts joined with "\", so separators are normalised and no leading
    // "\" remains.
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
    // The Opened result keeps a status, so Find can hand back Failed rather than NotFound when the
    // store cannot be opened.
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
    // Goes through the path cache: after syncCache finds no commit by anyone, a repeated lookup of
    // the same spelling of the path skips the database.
    const Id id = resolveFromRoot(*conn, *parts);
    found.status = id.status;
    if (!id) {
        // Only NotFound gets the fixed text; Failed carries the connection's error.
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
    // Missing and unreadable both answer false here.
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
    // A false change leaves tx uncommitted; change has already put its own reason in *error.
    if (!change(*conn))
        return false;
    // A failed commit reports the connection's error and yields false.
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
        // Inside the write transaction lookups use resolve directly, not the cache, so they see
        // the state being changed.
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
    // `to` is inside `from` when it starts with all of from's parts, compared folded: from "A\B"
    // to "a\b\C" (2 parts match) is refused, and so is "a\B" itself (same length).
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
        // Anything but NotFound stops the move: Found means the target exists, Failed gives the
        // connection's error.
        if (target.status != ReadStatus::NotFound)
            return setError(error, target ? QStringLiteral("Target key exists") : conn.error());
        const auto height = branchHeight(conn, id.id);
        if (!height)
            return setError(error, conn.error());
        // The moved branch's deepest key would lie at the new depth plus the branch's height,
        // which must stay within MaxKeyDepth.
        if (dst->size() + *height > MaxKeyDepth)
            return setError(error, tooDeep());
        // Only the parents of the target (all parts but the last) are created; the source row
        // itself becomes the last part.
        const auto parent = createPath(conn, RootId, dst->mid(0, dst->size() - 1));
        if (!parent)
            return setError(error, conn.error());
        // One row is re-parented and renamed, so its subkeys and values move with it and open Keys
        // on that id stay valid.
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
        // Checked inside the transaction: if this key was deleted since it was opened, createPath
        // is skipped and the call fails with "Key not found" instead of adding keys below a dead
        // id.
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
        // Liveness of this key is asked only after the lookup succeeds; otherwise the lookup's own
        // status decides the error.
        const ReadStatus alive = found ? keyAlive(*m_conn, m_id) : found.status;
        if (alive != ReadStatus::Found) {
            setError(error, alive == ReadStatus::NotFound ? QStringLiteral("Key not found") : m_conn->error());
            return nullptr;
        }
        id = found.id;
    }
    QString path = m_path;
    // Each part is appended after a "\" unless the path is still empty: "" with {"A","B"} gives
    // "A\B", "X" gives "X\A\B".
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
    // A missing value gets a fixed text so that LastError() also explains a NotFound read.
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
    // Strings and integers are refused; rkNone, rkBinary and any other kind number give their
    // bytes.
    if (v->kind == rkString || v->kind == rkExpandString || v->kind == rkInteger) {
        fail(QStringLiteral("Invalid data type for '%1'").arg(name));
        return std::nullopt;
    }
    return v->bytes;
}

bool Key::WriteValue(const QString& name, const Value& value)
{
    // The name length is checked before the mutex is taken, since it needs no store.
    if (name.size() > MaxValueNameLength)
        return fail(QStringLiteral("Value name too long"));
    std::lock_guard lock(m_conn->mutex);
    if (m_access != Access::Write || !m_conn->canWrite())
        return fail(QStringLiteral("Access denied"));
    Tx tx(*m_conn);
    if (!tx.ok())
        return fail(tx.error());
    // The conflict target is (key, fold), so writing "Name" over an existing "NAME" updates that
    // row's kind and data and leaves its stored name as it was.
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
        // Strings are stored as their 16-bit units with no terminating zero, size() * 2 bytes;
        // loadValue rebuilds them as blob size / 2 units.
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
    // A constraint failure on this insert is reported as this key having been deleted.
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
    // No row removed means the name did not match; the transaction is left uncommitted and the
    // call fails.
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
    // Both queries take this key's id as ?1: ValueNames sorts by seq, SubKeyNames by folded name.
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
    // A query that cannot be prepared answers false, the same as "no subkeys", and sets no error.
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
    // A key deleted since it was opened answers false even if a lookup below its id would succeed.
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
    // The lookup runs inside the transaction, so the branch deleted is the one found.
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
    // On success the mutex stays locked until the destructor; each failure path below unlocks it
    // and drops m_conn so the destructor does nothing.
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
    // An uncommitted nested batch only lowers the depth, so its writes stay in the shared
    // transaction and the outer Commit keeps them; the outermost one rolls back, releases the gate
    // and empties the cache, which may hold reads of the discarded writes.
    if (m_active && --m_conn->batchDepth == 0) {
        rollback(*m_conn);
        m_conn->gate.release();
        m_conn->dropCache();
    }
    // Unlocked for every batch that kept its connection, committed or not, since Commit leaves the
    // mutex locked.
    m_conn->mutex.unlock();
}

bool WriteBatch::Commit()
{
    if (!m_active)
        return false;
    m_active = false;
    // A nested Commit only lowers the depth and succeeds; nothing is written until the outermost
    // one commits.
    if (--m_conn->batchDepth > 0)
        return true;
    // The cache is emptied before the commit, whatever its outcome.
    m_conn->dropCache();
    const bool committed = commitWriting(*m_conn);
    if (committed) {
        m_conn->markWritten();
    } else {
        m_error = m_conn->error();
        rollback(*m_conn);
    }
    // The gate is released whether the commit succeeded or was rolled back; m_active is already
    // false, so the destructor only unlocks.
    m_conn->gate.release();
    return committed;
}

} // namespace registry
