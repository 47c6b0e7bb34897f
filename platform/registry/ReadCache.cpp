// The read cache: the check whether anyone has committed (the WAL index
// header peek, then the data version), and the reads answered through it.
// They share one file so that a cached read is compiled as one piece: split
// apart, the calls between them made it a third slower.

#include "platform/registry/Connection.h"

#include <atomic>
#include <cstring>

namespace registry::internal {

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

} // namespace registry::internal
