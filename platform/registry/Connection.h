#pragma once

// The connection to one store file with its statement cache and read cache,
// and the cached statement (Stmt).

#include "platform/registry/RegistryStoreInternal.h"
#include "platform/registry/WriterGate.h"

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace registry {

// One open database per store file, shared by every key of the process.
class Connection {
public:
    Connection(HKEY r, QString p, bool w)
        : root(r)
        , path(std::move(p))
        , writable(w)
        , gate(path + "-lock", internal::fileMode(r))
    {
        std::lock_guard lock(internal::g_openStoresMutex);
        ++internal::g_openStores[path];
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
        std::lock_guard lock(internal::g_openStoresMutex);
        if (--internal::g_openStores[path] > 0)
            return;
        internal::g_openStores.erase(path);
        if (opened && closed && canWrite())
            internal::emptySharedIndex(path);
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

    bool canWrite() const { return writable && !internal::forcedReadOnly(root); }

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
        std::size_t operator()(const ValueSlot& s) const { return internal::unitsHash(s.name, std::uint64_t(s.key)); }
        std::size_t operator()(const SlotView& s) const { return internal::unitsHash(s.name, std::uint64_t(s.key)); }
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
        std::size_t operator()(QStringView s) const { return internal::unitsHash(s, 0); }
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
    std::int64_t logBytes = 0; // the log file's length as last seen before a commit
    int pageSize = 0; // asked once, when a log started afresh does not tell it
    int batchDepth = 0;
    internal::WriterGate gate;
    std::recursive_mutex mutex;

private:
    std::unordered_map<const char*, sqlite3_stmt*> stmts;
};

namespace internal {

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

} // namespace internal

} // namespace registry
