// Write transactions: the writer's settings, the gate, BEGIN and ROLLBACK.

#include "platform/registry/Transaction.h"

#include <algorithm>

namespace registry::internal {

namespace {

// The log index header's fields this file reads (native byte order, as the
// shared index keeps them), and the count of frames the log has written back.
constexpr std::size_t HeaderPageSize = 14;
constexpr std::size_t HeaderFrames = 16;
constexpr std::size_t Backfilled = 96;
constexpr std::int64_t LogHeaderBytes = 32;
constexpr std::int64_t FrameHeaderBytes = 24;

std::uint32_t u32At(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A commit appended to the log must flush the file's new length and the
// place of its new blocks with its pages: the file system writes its own
// records besides the data. A frame written over zeros the log already
// holds needs none of that, as the floor of a durable write does not. So
// before committing, a log that has room for fewer than a few more frames
// is lengthened with zeros, a stretch of frames at a time. Zeros past the
// last frame read as the log's end, to recovery as well, and only bytes past
// the file's end are written, under the write lock, where no reader looks.
// SQLite cuts the log down when the last writer closes the store and when
// it grew past LogSizeLimit; the first commits after that lengthen it again.
void makeRoomInLog(Connection& c)
{
    constexpr std::int64_t MinRoomFrames = 4;
    constexpr std::int64_t StretchBytes = 128 * 1024;
    const auto header = walHeader(c);
    if (!header || !c.shm)
        return;
    std::uint16_t rawPageSize;
    std::memcpy(&rawPageSize, header->data() + HeaderPageSize, sizeof rawPageSize);
    if (rawPageSize == 0 && c.pageSize == 0) {
        // A log started afresh has no frames to tell the page size yet.
        Stmt s(c, "PRAGMA page_size");
        c.pageSize = s && s.step() == SQLITE_ROW ? int(sqlite3_column_int64(s.get(), 0)) : -1;
    }
    const std::int64_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize != 0 ? rawPageSize : c.pageSize;
    const std::uint32_t frames = u32At(header->data() + HeaderFrames);
    const auto* info = const_cast<const unsigned char*>(c.shm) + Backfilled;
    std::atomic_thread_fence(std::memory_order_acquire);
    // Written back whole: the commit starts the log again from its start.
    if (pageSize < 512 || (frames > 0 && u32At(info) == frames))
        return;
    const std::int64_t frameBytes = FrameHeaderBytes + pageSize;
    const std::int64_t end = LogHeaderBytes + std::int64_t(frames) * frameBytes;
    // The length last seen spares asking while there is room. The log grows
    // only by writers, and is cut down only by a store's last connection or
    // past LogSizeLimit, so it is seldom wrong; when it is, a commit appends.
    if (c.logBytes >= end + MinRoomFrames * frameBytes)
        return;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return;
    sqlite3_int64 size = 0;
    if (log->pMethods->xFileSize(log, &size) != SQLITE_OK)
        return;
    c.logBytes = size;
    if (size >= end + MinRoomFrames * frameBytes)
        return;
    // Doubled up to the length at which the log starts again, so that a
    // process writing a little writes few zeros, and one writing much
    // lengthens the log a few times only.
    const std::int64_t restartsAt = LogHeaderBytes + (AutoCheckpointPages + 2 * MinRoomFrames) * frameBytes;
    const std::int64_t target = std::min(
        std::max({end + StretchBytes, end + MinRoomFrames * frameBytes, std::min(2 * std::int64_t(size), restartsAt)}),
        LogSizeLimit);
    static const std::array<char, 64 * 1024> zeros{};
    for (std::int64_t at = size; at < target;) {
        const int n = int(std::min<std::int64_t>(target - at, std::int64_t(zeros.size())));
        if (log->pMethods->xWrite(log, zeros.data(), n, at) != SQLITE_OK) {
            // A full disk keeps its last room for the commit's own pages,
            // which then append as they would have anyway.
            log->pMethods->xTruncate(log, size);
            c.logBytes = size;
            return;
        }
        at += n;
        c.logBytes = at;
    }
}

} // namespace

// Runs one of the transaction statements, prepared once.
bool run(Connection& c, const char* sql)
{
    Stmt s(c, sql);
    return s && s.step() == SQLITE_DONE;
}

bool commitWriting(Connection& c)
{
    makeRoomInLog(c);
    return run(c, "COMMIT");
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

} // namespace registry::internal
