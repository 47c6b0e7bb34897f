#pragma once

// The settings store that stands in for the system registry: a tree of keys
// holding typed values, one SQLite database per root key.
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/focimo/user-registry.db
//   HKEY_LOCAL_MACHINE  /var/lib/focimo/machine-registry.db
//   FOCIMO_SETTINGS_DIR moves both into that folder (user.db, machine.db).
//
// Key paths are "\"-separated; empty parts (leading, trailing or doubled
// separators) are ignored. Key and value names compare without regard to
// letter case and keep the case they were created with. Subkeys enumerate in
// name order (case folded), values in the order they were first written.
// Every write is one transaction, durable when the call returns; several
// processes may read and write the same store at once. Readers never wait
// for the write lock: an existing store is opened without writing to it, and
// writers queue for their turn rather than poll for it.
//
// Files and rights: the user's store (database, -wal, -shm and the writers'
// -lock file) is 0600 in a 0700 folder, set on every open for writing
// whatever existed before, since it holds the cipher key. The machine store
// is 0644 (set on every open for writing) in a 0755 folder (set when made
// here): everyone reads it, only its owner writes it.
//
// The last process to close a store it may write empties the store's shared
// index (-shm), which the next opener rebuilds anyway. A process must not
// hold a store open through SQLite itself while this module closes it.
//
// Damage: a store SQLite finds damaged (a broken header, garbage in its
// pages) is never read as "not there". The call that meets it fails with
// ReadStatus::Failed and an error naming the file; the same text goes once
// to standard error. Where this process may write the store, the damaged
// database (with its -wal and -shm) is set aside as
// "<file>.damaged-YYYYMMDD-HHMMSS" and the next call starts a fresh, empty
// store, so that the program still starts; nothing is deleted. A read-only
// store stays in place and keeps failing.

#include "platform/registry/RootKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace registry {

// A key lies at most this many levels below its root, as in the registry.
// Creating or moving a key deeper fails; export and import keep to it too.
inline constexpr int MaxKeyDepth = 512;

// Value kinds, numbered as the registry numbers them. Kinds other than these
// four are stored and returned as opaque bytes with their number.
enum ValueKind : std::uint32_t {
    rkNone = 0,
    rkString = 1,
    rkExpandString = 2,
    rkBinary = 3,
    rkInteger = 4,
};

// What a read found: the thing asked for, its absence, or a failure to tell
// (a damaged or unreadable store). Only NotFound means "not stored".
enum class ReadStatus {
    Found,
    NotFound,
    Failed,
};

template<typename T>
struct ReadResult {
    ReadStatus status = ReadStatus::NotFound;
    T value{};
    QString error; // why, for Failed (and NotFound where known)

    bool found() const { return status == ReadStatus::Found; }
    bool failed() const { return status == ReadStatus::Failed; }
};

struct Value {
    std::uint32_t kind = rkNone;
    QString text; // rkString, rkExpandString
    std::int32_t integer = 0; // rkInteger
    QByteArray bytes; // rkBinary and every other kind

    static Value String(const QString& s, bool expandable = false);
    static Value Integer(std::int32_t i);
    static Value Binary(const QByteArray& b, std::uint32_t kind = rkBinary);

    // The size in bytes the registry reports: strings as 16-bit characters
    // with their terminating zero, integers 4.
    std::uint32_t DataSize() const;

    bool operator==(const Value& other) const = default;
};

class Connection;

// An open key. Holds the key itself, not its path: it stays valid when its
// branch is moved and fails cleanly once the key is deleted.
class Key {
public:
    enum class Access {
        Read,
        Write
    };

    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Opens root\path. With create, missing keys on the path are made (and
    // Write access is implied). Write access fails on a store this user may
    // not write. nullptr and the reason in *error on failure.
    static std::unique_ptr<Key> Open(HKEY root, const QString& path, bool create, Access access = Access::Read,
                                     QString* error = nullptr);

    // Opens an existing key and says whether it is missing or could not be
    // looked up.
    struct Found {
        std::unique_ptr<Key> key;
        ReadStatus status = ReadStatus::NotFound;
        QString error;
    };
    static Found Find(HKEY root, const QString& path, Access access = Access::Read);

    static bool Exists(HKEY root, const QString& path);

    // Deletes the key with all its subkeys and values. False when it does not
    // exist or the store cannot be written. The root itself cannot be deleted.
    static bool DeleteKey(HKEY root, const QString& path, QString* error = nullptr);

    // Moves (renames) the branch at `from` to `to`, creating the missing
    // parents of `to`, in one transaction. Fails when `from` is missing, `to`
    // exists, or `to` lies inside `from`.
    static bool MoveKey(HKEY root, const QString& from, const QString& to, QString* error = nullptr);

    // Opens a key relative to this one.
    std::unique_ptr<Key> OpenSubKey(const QString& relative, bool create, Access access = Access::Read,
                                    QString* error = nullptr) const;

    HKEY Root() const { return m_root; }
    // The path as it was opened, separators normalised, no leading "\".
    QString Path() const { return m_path; }
    bool Writable() const { return m_access == Access::Write; }

    bool ValueExists(const QString& name) const;
    // The value, its absence, or the reason it could not be read.
    ReadResult<Value> Read(const QString& name) const;
    // The reads below give nothing both for a missing value and for a failed
    // read; LastError() and Read() tell them apart.
    std::optional<Value> ReadValue(const QString& name) const;
    // A string or expandable string; nothing for other kinds.
    std::optional<QString> ReadString(const QString& name) const;
    // A 32-bit integer; nothing for other kinds.
    std::optional<std::int32_t> ReadInteger(const QString& name) const;
    // The raw bytes of a binary or opaque value; nothing for strings and integers.
    std::optional<QByteArray> ReadBinary(const QString& name) const;

    bool WriteValue(const QString& name, const Value& value);
    bool WriteString(const QString& name, const QString& text) { return WriteValue(name, Value::String(text)); }
    bool WriteExpandString(const QString& name, const QString& text)
    {
        return WriteValue(name, Value::String(text, true));
    }
    bool WriteInteger(const QString& name, std::int32_t v) { return WriteValue(name, Value::Integer(v)); }
    bool WriteBinary(const QString& name, const QByteArray& b) { return WriteValue(name, Value::Binary(b)); }

    // False when the value did not exist (or the store cannot be written).
    bool DeleteValue(const QString& name);

    // Empty, with LastError() set, when the store cannot be read.
    QStringList ValueNames() const;
    QStringList SubKeyNames() const;
    bool HasSubKeys() const;
    bool SubKeyExists(const QString& relative) const;
    bool DeleteSubKey(const QString& relative);

    // The reason the last failed call on this key failed.
    QString LastError() const { return m_error; }

private:
    Key(std::shared_ptr<Connection> c, HKEY root, std::int64_t id, QString path, Access access);
    bool fail(const QString& message) const;
    // The first column of a query over this key's id (bound as ?1).
    QStringList names(const char* sql) const;

    std::shared_ptr<Connection> m_conn;
    HKEY m_root;
    std::int64_t m_id;
    QString m_path;
    Access m_access;
    mutable QString m_error;
};

// Groups the writes of this process to one root into one transaction, for
// imports and other bulk changes: nothing is visible to others, and nothing
// is kept, unless Commit() is called. Other threads' writes wait meanwhile.
class WriteBatch {
public:
    explicit WriteBatch(HKEY root);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    bool Active() const { return m_active; }
    QString Error() const { return m_error; }
    bool Commit();

private:
    std::shared_ptr<Connection> m_conn;
    bool m_active = false;
    QString m_error;
};

// The database file behind a root key; empty for roots the store lacks.
QString DatabasePath(HKEY root);

// Whether this user may write the store behind the root (the file, or the
// folder that would hold it).
bool IsRootWritable(HKEY root);

// Treats a root as not writable, as for a user without rights on it. For
// tests and read-only runs; false lifts it.
void SetRootReadOnly(HKEY root, bool readOnly);

// Writes the store's log back into its database file (a checkpoint).
// Commits are durable without it, and the log's space is reused once
// written back, so this is only needed to shrink the log now.
bool Flush(HKEY root);

// Closes the connections this process holds; keys still open keep theirs.
// For tests that move the store with FOCIMO_SETTINGS_DIR.
void CloseAll();

// Opens the databases through the SQLite file layer (VFS) registered under
// that name, from the next open on; empty: SQLite's own. For tests that
// simulate power cuts; close the store (CloseAll) before changing it.
void SetFileLayer(const QByteArray& vfsName);

} // namespace registry
