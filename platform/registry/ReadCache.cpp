// The read cache: its name hash, and the check whether anyone has committed
// (the WAL index header peek, then the data version).

#include "platform/registry/Connection.h"

#include <atomic>
#include <cstring>

namespace registry::internal {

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

} // namespace registry::internal
