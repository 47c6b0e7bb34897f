#pragma once

// The settings store's internals shared between its files; callers use
// RegistryStore.h.

#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <QStringList>
#include <QStringView>

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace registry::internal {

constexpr std::int64_t RootId = 1;
constexpr int MaxKeyNameLength = 255;
constexpr int MaxValueNameLength = 16383;
constexpr int BusyTimeoutMs = 10000;
// The log is written back after about this many pages (1 MiB) and then
// rewritten from its start: overwriting blocks it already has makes a
// commit's flush cheaper than appending, which must also flush the file's
// size; the log is lengthened with zeros ahead of its frames for that
// (Transaction.cpp). What grew beyond the limit is cut off again.
constexpr int AutoCheckpointPages = 256;
constexpr std::int64_t LogSizeLimit = 2 * 1024 * 1024;

// ---- Small helpers (StoreFiles.cpp, KeyQueries.cpp) -------------------------

bool forcedReadOnly(HKEY root);

inline QString fold(const QString& name)
{
    return name.toCaseFolded();
}

// Splits a key path into its names; nothing when a name is too long.
std::optional<QStringList> splitPath(const QString& path);

inline bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

inline mode_t fileMode(HKEY root)
{
    return root == HKEY_CURRENT_USER ? 0600 : 0644;
}

inline mode_t folderMode(HKEY root)
{
    return root == HKEY_CURRENT_USER ? 0700 : 0755;
}

inline bool setError(QString* error, const QString& e)
{
    if (error)
        *error = e;
    return false;
}

inline QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Sets a file's rights when they differ.
void ensureMode(const QString& path, mode_t mode);

// ---- The shared index (SharedIndex.cpp) -------------------------------------

// Open connections per store file in this process; the last one to close
// empties the shared index.
extern std::mutex g_openStoresMutex;
extern std::map<QString, int> g_openStores;

void emptySharedIndex(const QString& path);

// ---- The name codec (NameCodec.cpp) -----------------------------------------

QByteArray nameBytes(QStringView name);
QString nameFromBytes(const unsigned char* p, qsizetype n);

// ---- The read cache (here and ReadCache.cpp) --------------------------------

// The read cache's hash of a name's 16-bit units, four at a time. Not Qt's
// qHash: where the processor has AES, Qt hashes strings of fewer than eight
// units through it, and on some machines that costs over 100 ns a call, more
// than the rest of a cached read. This costs the same everywhere (it is
// texthash::HashUnits of the utilities, which lie above the store).
inline std::size_t unitsHash(QStringView s, std::uint64_t seed)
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

// The WAL index header as the shared index holds it now, when it can be read.
std::optional<std::array<unsigned char, 48>> walHeader(Connection& c);
// Drops what the cache holds when anyone has committed since it was filled.
void syncCache(Connection& c);

// ---- Transactions (Transaction.cpp) -----------------------------------------

// Runs one of the transaction statements, prepared once.
bool run(Connection& c, const char* sql);
// Commits the open write transaction, durably.
bool commitWriting(Connection& c);
// Also on a damaged connection: an open transaction must not keep the lock.
void rollback(Connection& c);
// The settings a writer needs, made before a connection's first write.
bool readyToWrite(Connection& c);
// Takes this process's turn at the store's gate and opens a write
// transaction; on failure gives the turn back and says why.
bool beginWriting(Connection& c, QString* error);

// ---- Opening (StoreFiles.cpp) -----------------------------------------------

struct Opened {
    std::shared_ptr<Connection> conn;
    ReadStatus status = ReadStatus::Failed;
    QString error;
};

Opened openConnection(HKEY root, bool forWrite);
std::shared_ptr<Connection> openConnection(HKEY root, bool forWrite, QString* error);

// ---- Keys and values in the tables (KeyQueries.cpp) -------------------------

// A key id found, missing, or not readable.
struct Id {
    ReadStatus status = ReadStatus::NotFound;
    std::int64_t id = 0;
    explicit operator bool() const { return status == ReadStatus::Found; }
};

Id findChild(Connection& c, std::int64_t parent, const QString& name);
Id resolve(Connection& c, std::int64_t from, const QStringList& parts);
ReadStatus keyAlive(Connection& c, std::int64_t id);
// How many levels below the root a key lies; nothing when it cannot be told.
std::optional<int> keyDepth(Connection& c, std::int64_t id);
// How many levels the branch at a key reaches below it; nothing when it
// cannot be told.
std::optional<int> branchHeight(Connection& c, std::int64_t id);
QString tooDeep();
// Inside a transaction: the key at parts below `from`, made where missing.
// Nothing, with *tooDeepKey set, when it would lie deeper than MaxKeyDepth.
std::optional<std::int64_t> createPath(Connection& c, std::int64_t from, const QStringList& parts,
                                       bool* tooDeepKey = nullptr);
bool deleteBranch(Connection& c, std::int64_t id);

// ---- Reads through the cache (ReadCache.cpp) --------------------------------

// A path from the root, through the cache.
Id resolveFromRoot(Connection& c, const QStringList& parts);
ReadResult<Value> loadValue(Connection& c, std::int64_t key, const QString& name);

} // namespace registry::internal
