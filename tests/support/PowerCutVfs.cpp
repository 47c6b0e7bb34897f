/*
 * Registers an SQLite file layer that keeps every file in memory as a Node. data is what reads
 * see; durable plus the unsynced writes and size changes is what a cut works from. Each path's
 * Entry holds the node the name has now and the one the folder held at its last sync. Writes, size
 * changes and syncs of named files count through State::change. Once the count armed by CutAt is
 * reached, the power is off and reads, writes, opens and deletes fail. RestorePower needs every
 * file closed, then settles names and nodes as PowerCut.h describes, so the store can reopen what
 * a real disk might hold.
 */
#include "tests/support/PowerCutVfs.h"

#include "tests/support/PowerCut.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace {

using powercut::Change;

constexpr int SharedMemoryLocks = SQLITE_SHM_NLOCK;

// One file's contents, locks and shared memory.
struct Node {
    // Updated at every write, so reads see it at once. durable moves only at xSync or when power
    // is restored.
    std::string data; // as reads see it
    std::string durable; // as a cut finds it, before the unsynced changes
    std::vector<Change> unsynced;
    int opens = 0;

    // Database locks: SHARED holders, and who holds RESERVED, PENDING or
    // EXCLUSIVE.
    int shared = 0;
    // Owners are HandleData addresses, so two handles on one file, even within one connection, are
    // told apart.
    const void* reserved = nullptr;
    const void* pending = nullptr;
    const void* exclusive = nullptr;

    // The -shm regions of a database, while some connection maps them.
    std::vector<std::unique_ptr<char[]>> regions;
    int regionSize = 0;
    int shmUsers = 0;
    // For each lock slot: how many handles hold it shared, and which handle, if any, holds it
    // exclusive.
    int shmShared[SharedMemoryLocks] = {};
    const void* shmExclusive[SharedMemoryLocks] = {};
};

// A name in a folder: the file it names now, and the one a cut finds (the
// folder's state when last synced).
struct Entry {
    // A null now means the name is gone; a null durable means a cut finds no file. With both null,
    // syncFolder or RestorePower drops the entry.
    std::shared_ptr<Node> now;
    std::shared_ptr<Node> durable;
};

struct Handle;

std::string folderOf(const std::string& path)
{
    // Text before the last slash; a name without one, or directly under /, has an empty folder.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

struct PowerCutVfs::State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr; // SQLite's own, for time and sleep
    powercut::Random random;
    int sectorSize = 512;
    std::map<std::string, Entry> entries;
    std::int64_t changes = 0;
    // Zero means no cut is armed; otherwise it is the change count at which the power goes.
    std::int64_t cutAt = 0;
    bool off = false;
    int openFiles = 0;

    // Counts a change of a named file; false once the power has gone.
    bool change()
    {
        // The change that reaches cutAt is itself refused. With changes at 10 and CutAt(3), cutAt
        // is 13: the 11th and 12th changes succeed, and the 13th turns the power off and fails.
        if (off)
            return false;
        ++changes;
        if (cutAt > 0 && changes >= cutAt)
            off = true;
        return !off;
    }

    void syncFolder(const std::string& folder)
    {
        // Every name directly in the folder becomes durable as it is now, including removals.
        // Entries with neither a current nor a durable file are erased, in any folder.
        for (auto it = entries.begin(); it != entries.end();) {
            if (folderOf(it->first) == folder)
                it->second.durable = it->second.now;
            if (!it->second.now && !it->second.durable)
                it = entries.erase(it);
            else
                ++it;
        }
    }
};

namespace {

using State = PowerCutVfs::State;

struct HandleData {
    State* state = nullptr;
    std::shared_ptr<Node> node;
    std::string path; // empty for temporary files
    int lock = SQLITE_LOCK_NONE;
    bool syncFolderFirst = false; // a new log or journal: its name is made durable at its first sync
    // Only stored and reported back through SQLITE_FCNTL_PERSIST_WAL.
    bool persistWal = false;
    bool deleteOnClose = false;
    bool shmMapped = false;
    // Bit i set means this handle holds shared-memory lock slot i. This lets a release undo
    // exactly this handle's own holds.
    std::uint32_t shmSharedHeld = 0;
    std::uint32_t shmExclusiveHeld = 0;
};

// SQLite allocates szOsFile bytes, sizeof(Handle), and uses their start as the sqlite3_file. The
// pointer after it carries this handle's data, which xOpen allocates and xClose frees.
struct Handle {
    sqlite3_file base;
    HandleData* data;
};

HandleData& of(sqlite3_file* file)
{
    // Valid only between a successful xOpen and xClose.
    return *reinterpret_cast<Handle*>(file)->data;
}

State& stateOf(sqlite3_vfs* vfs)
{
    return *static_cast<State*>(vfs->pAppData);
}

// ---- file methods ----------------------------------------------------------

void releaseSharedMemory(HandleData& h)
{
    // Gives back each lock slot this handle holds, then its mapping.
    Node& n = *h.node;
    for (int i = 0; i < SharedMemoryLocks; ++i) {
        if (h.shmSharedHeld & (1u << i))
            --n.shmShared[i];
        if (h.shmExclusiveHeld & (1u << i))
            n.shmExclusive[i] = nullptr;
    }
    h.shmSharedHeld = h.shmExclusiveHeld = 0;
    if (h.shmMapped) {
        h.shmMapped = false;
        // The last user gone, the index is rebuilt by the next: as the
        // system's own layer does when it finds no one holding it.
        if (--n.shmUsers == 0)
            n.regions.clear();
    }
}

int xUnlock(sqlite3_file* file, int level);

int xClose(sqlite3_file* file)
{
    // Needs no power, so every handle can be closed before RestorePower. Shared memory and locks
    // are released before the counts drop.
    HandleData* h = &of(file);
    releaseSharedMemory(*h);
    xUnlock(file, SQLITE_LOCK_NONE);
    --h->node->opens;
    --h->state->openFiles;
    // With delete-on-close, the name is dropped only if it still names this node. As with xDelete
    // without a folder sync, a cut may still find the file until its folder is synced.
    if (h->deleteOnClose && !h->path.empty()) {
        auto it = h->state->entries.find(h->path);
        if (it != h->state->entries.end() && it->second.now == h->node)
            it->second.now.reset();
    }
    delete h;
    reinterpret_cast<Handle*>(file)->data = nullptr;
    return SQLITE_OK;
}

int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    HandleData& h = of(file);
    if (h.state->off)
        return SQLITE_IOERR_READ;
    const std::string& data = h.node->data;
    // Bytes past the end read as zeros and give SQLITE_IOERR_SHORT_READ. For example, 100 bytes at
    // 4000 of a 4050-byte file copy 50 and zero 50.
    const std::int64_t available = std::max<std::int64_t>(0, std::int64_t(data.size()) - offset);
    const std::int64_t n = std::min<std::int64_t>(amount, available);
    if (n > 0)
        std::memcpy(buffer, data.data() + offset, std::size_t(n));
    if (n < amount) {
        std::memset(static_cast<char*>(buffer) + n, 0, std::size_t(amount - n));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    HandleData& h = of(file);
    // Temporary files have no path, so a cut never leaves them: they count no change and fail only
    // once the power is off.
    if (h.path.empty()) {
        if (h.state->off)
            return SQLITE_IOERR_WRITE;
        powercut::Apply(h.node->data,
                        Change{false, offset, std::string(static_cast<const char*>(buffer), std::size_t(amount))});
        return SQLITE_OK;
    }
    // The change is counted before anything is applied, so the write that trips the cut leaves no
    // trace.
    if (!h.state->change())
        return SQLITE_IOERR_WRITE;
    Change c{false, offset, std::string(static_cast<const char*>(buffer), std::size_t(amount))};
    powercut::Apply(h.node->data, c);
    h.node->unsynced.push_back(std::move(c));
    return SQLITE_OK;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    HandleData& h = of(file);
    if (h.path.empty()) {
        if (h.state->off)
            return SQLITE_IOERR_TRUNCATE;
        h.node->data.resize(std::size_t(size), '\0');
        return SQLITE_OK;
    }
    if (!h.state->change())
        return SQLITE_IOERR_TRUNCATE;
    // Kept as a truncate Change, so a cut may keep or drop the size change like a write.
    Change c{true, size, {}};
    powercut::Apply(h.node->data, c);
    h.node->unsynced.push_back(std::move(c));
    return SQLITE_OK;
}

int xSync(sqlite3_file* file, int)
{
    HandleData& h = of(file);
    if (h.path.empty())
        return h.state->off ? SQLITE_IOERR_FSYNC : SQLITE_OK;
    // The sync counts as a change, so a cut can land on the sync itself; the sync flags are
    // ignored.
    if (!h.state->change())
        return SQLITE_IOERR_FSYNC;
    Node& n = *h.node;
    // All pending changes become durable, in order. A journal or log made by its open also syncs
    // its folder, once at its first sync, so its name lasts through a cut.
    for (const Change& c : n.unsynced)
        powercut::Apply(n.durable, c);
    n.unsynced.clear();
    if (h.syncFolderFirst) {
        h.syncFolderFirst = false;
        h.state->syncFolder(folderOf(h.path));
    }
    return SQLITE_OK;
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    HandleData& h = of(file);
    if (h.state->off)
        return SQLITE_IOERR_FSTAT;
    *size = sqlite3_int64(h.node->data.size());
    return SQLITE_OK;
}

int xLock(sqlite3_file* file, int level)
{
    HandleData& h = of(file);
    Node& n = *h.node;
    const void* me = &h;
    // Asking for a level this handle already holds, or a lower one, succeeds at once.
    if (h.lock >= level)
        return SQLITE_OK;
    if (level == SQLITE_LOCK_SHARED) {
        // New readers are refused while a handle is pending or exclusive, so a writer waiting for
        // readers to leave can finish.
        if (n.pending || n.exclusive)
            return SQLITE_BUSY;
        ++n.shared;
        h.lock = SQLITE_LOCK_SHARED;
        return SQLITE_OK;
    }
    if (level == SQLITE_LOCK_RESERVED) {
        // Only one handle holds RESERVED at a time; readers may still arrive.
        if (n.reserved || n.exclusive)
            return SQLITE_BUSY;
        n.reserved = me;
        h.lock = SQLITE_LOCK_RESERVED;
        return SQLITE_OK;
    }
    // EXCLUSIVE, through PENDING: no new readers while the others leave.
    if ((n.pending && n.pending != me) || (n.exclusive && n.exclusive != me) || (n.reserved && n.reserved != me))
        return SQLITE_BUSY;
    // n.shared includes this handle, so more than one means other readers remain. Then the handle
    // stays PENDING and answers BUSY until SQLite retries.
    n.pending = me;
    if (n.shared > 1) {
        h.lock = SQLITE_LOCK_PENDING;
        return SQLITE_BUSY;
    }
    n.exclusive = me;
    h.lock = SQLITE_LOCK_EXCLUSIVE;
    return SQLITE_OK;
}

int xUnlock(sqlite3_file* file, int level)
{
    HandleData& h = of(file);
    Node& n = *h.node;
    const void* me = &h;
    if (h.lock <= level)
        return SQLITE_OK;
    // Dropping below PENDING clears pending and exclusive ownership, below RESERVED clears
    // reserved, and only going to NONE gives up the shared count.
    if (level < SQLITE_LOCK_PENDING) {
        if (n.pending == me)
            n.pending = nullptr;
        if (n.exclusive == me)
            n.exclusive = nullptr;
    }
    if (level < SQLITE_LOCK_RESERVED && n.reserved == me)
        n.reserved = nullptr;
    if (level == SQLITE_LOCK_NONE)
        --n.shared;
    h.lock = level;
    return SQLITE_OK;
}

int xCheckReservedLock(sqlite3_file* file, int* out)
{
    const Node& n = *of(file).node;
    *out = n.reserved || n.pending || n.exclusive;
    return SQLITE_OK;
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    HandleData& h = of(file);
    if (op == SQLITE_FCNTL_PERSIST_WAL) {
        int* value = static_cast<int*>(arg);
        // A negative value asks for the setting, which is written back; any other value sets it.
        // Every other control answers SQLITE_NOTFOUND.
        if (*value < 0)
            *value = h.persistWal;
        else
            h.persistWal = *value != 0;
        return SQLITE_OK;
    }
    return SQLITE_NOTFOUND;
}

int xSectorSize(sqlite3_file* file)
{
    // The same simulated sector size that RestorePower passes to Settle.
    return of(file).state->sectorSize;
}

// What SQLite's own layer claims for a Linux disk, and no more: a write
// leaves the bytes around it alone (PowerCut.h), but nothing is written
// atomically, in order, or safely appended.
int xDeviceCharacteristics(sqlite3_file*)
{
    return SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

int xShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** out)
{
    HandleData& h = of(file);
    Node& n = *h.node;
    // A handle's first map counts it as a user. The first map while no regions exist fixes the
    // region size; a different size later fails.
    if (!h.shmMapped) {
        h.shmMapped = true;
        ++n.shmUsers;
    }
    if (n.regions.empty())
        n.regionSize = regionSize;
    if (regionSize != n.regionSize)
        return SQLITE_IOERR_SHMSIZE;
    if (std::size_t(region) >= n.regions.size()) {
        // Without extend, a missing region gives null. With it, every region up to the one asked
        // for is made and zeroed.
        if (!extend) {
            *out = nullptr;
            return SQLITE_OK;
        }
        while (n.regions.size() <= std::size_t(region)) {
            n.regions.push_back(std::make_unique<char[]>(std::size_t(regionSize)));
            std::memset(n.regions.back().get(), 0, std::size_t(regionSize));
        }
    }
    *out = n.regions[std::size_t(region)].get();
    return SQLITE_OK;
}

int xShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    HandleData& h = of(file);
    Node& n = *h.node;
    const void* me = &h;
    const bool unlock = flags & SQLITE_SHM_UNLOCK;
    const bool exclusive = flags & SQLITE_SHM_EXCLUSIVE;
    if (offset < 0 || count < 1 || offset + count > SharedMemoryLocks)
        return SQLITE_IOERR_SHMLOCK;
    if (!unlock) {
        // Checks every slot of the range before taking any, so a BUSY answer leaves nothing half
        // taken. Shared needs no other exclusive holder. Exclusive also needs no other shared
        // holder, not counting this handle's own shared hold. Offset 3 with count 2 covers slots 3
        // and 4.
        for (int i = offset; i < offset + count; ++i) {
            const bool mineShared = h.shmSharedHeld & (1u << i);
            if (n.shmExclusive[i] && n.shmExclusive[i] != me)
                return SQLITE_BUSY;
            if (exclusive && n.shmShared[i] - (mineShared ? 1 : 0) > 0)
                return SQLITE_BUSY;
        }
    }
    // An unlock drops whatever this handle holds in each slot. A shared hold counts once per
    // handle, however often it is asked for.
    for (int i = offset; i < offset + count; ++i) {
        const std::uint32_t bit = 1u << i;
        if (unlock) {
            if (h.shmSharedHeld & bit) {
                --n.shmShared[i];
                h.shmSharedHeld &= ~bit;
            }
            if (h.shmExclusiveHeld & bit) {
                n.shmExclusive[i] = nullptr;
                h.shmExclusiveHeld &= ~bit;
            }
        } else if (exclusive) {
            n.shmExclusive[i] = me;
            h.shmExclusiveHeld |= bit;
        } else if (!(h.shmSharedHeld & bit)) {
            ++n.shmShared[i];
            h.shmSharedHeld |= bit;
        }
    }
    return SQLITE_OK;
}

void xShmBarrier(sqlite3_file*)
{
    // All handles share this process's memory, so a full fence orders reads and writes of the
    // regions.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int xShmUnmap(sqlite3_file* file, int)
{
    // The delete flag is ignored: the regions go when their last user leaves.
    releaseSharedMemory(of(file));
    return SQLITE_OK;
}

// Version 2 supplies the shared-memory methods; the two trailing entries are left empty.
const sqlite3_io_methods IoMethods = {
    2, // with shared memory, without memory mapping
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

// ---- layer methods -----------------------------------------------------------

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    State& s = stateOf(vfs);
    auto* handle = reinterpret_cast<Handle*>(file);
    // Cleared first, so that SQLite does not call xClose on a handle whose open failed.
    handle->base.pMethods = nullptr;
    handle->data = nullptr;
    if (s.off)
        return SQLITE_CANTOPEN;
    auto h = std::make_unique<HandleData>();
    h->state = &s;
    h->deleteOnClose = flags & SQLITE_OPEN_DELETEONCLOSE;
    // A null name asks for a temporary file: it gets a private node and no entry, so no folder
    // sync or cut ever sees it.
    if (!name) {
        h->node = std::make_shared<Node>();
    } else {
        h->path = name;
        Entry& entry = s.entries[h->path];
        const bool create = flags & SQLITE_OPEN_CREATE;
        if (entry.now && create && (flags & SQLITE_OPEN_EXCLUSIVE))
            return SQLITE_CANTOPEN;
        if (!entry.now) {
            if (!create) {
                // Looking the name up made an entry; it is removed again unless a durable file
                // still stands behind the name.
                if (!entry.durable)
                    s.entries.erase(h->path);
                return SQLITE_CANTOPEN;
            }
            entry.now = std::make_shared<Node>();
        }
        h->node = entry.now;
        // Only a journal or write-ahead log made by this open waits for a folder sync at its first
        // xSync; the database file does not.
        h->syncFolderFirst = create
            && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
    }
    ++h->node->opens;
    ++s.openFiles;
    handle->data = h.release();
    handle->base.pMethods = &IoMethods;
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncFolder)
{
    State& s = stateOf(vfs);
    if (s.off)
        return SQLITE_IOERR_DELETE;
    auto it = s.entries.find(name);
    if (it == s.entries.end() || !it->second.now)
        return SQLITE_IOERR_DELETE_NOENT;
    // Removes only the current name. Without syncFolder, a cut may still find the file.
    it->second.now.reset();
    if (syncFolder)
        s.syncFolder(folderOf(name));
    return SQLITE_OK;
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    State& s = stateOf(vfs);
    if (s.off)
        return SQLITE_IOERR_ACCESS;
    const auto it = s.entries.find(name);
    const Node* node = it == s.entries.end() ? nullptr : it->second.now.get();
    // As the system's layer answers: an empty file does not count as there.
    *out = node && (flags != SQLITE_ACCESS_EXISTS || !node->data.empty());
    return SQLITE_OK;
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    // Names are kept exactly as given, so a path matches an entry only with the same spelling. A
    // name that does not fit the buffer fails.
    const std::size_t length = std::strlen(name);
    if (length + 1 > std::size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

int xRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    State& s = stateOf(vfs);
    // The seeded generator supplies SQLite's randomness too, so its random choices follow the
    // seed.
    for (int i = 0; i < size; ++i)
        out[i] = char(s.random());
    return size;
}

int xSleep(sqlite3_vfs* vfs, int microseconds)
{
    sqlite3_vfs* base = stateOf(vfs).base;
    return base->xSleep(base, microseconds);
}

int xCurrentTime(sqlite3_vfs* vfs, double* now)
{
    sqlite3_vfs* base = stateOf(vfs).base;
    return base->xCurrentTime(base, now);
}

int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* base = stateOf(vfs).base;
    return base->xCurrentTimeInt64(base, now);
}

int xGetLastError(sqlite3_vfs*, int, char*)
{
    // Reports no error detail.
    return 0;
}

} // namespace

PowerCutVfs::PowerCutVfs(std::uint64_t seed, int sectorSize) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.random.seed(seed);
    s.sectorSize = sectorSize;
    // SQLite's default layer at construction serves time and sleep.
    s.base = sqlite3_vfs_find(nullptr);
    if (!s.base)
        throw std::runtime_error("SQLite has no file layer to stand beside");
    s.vfs.iVersion = 2;
    s.vfs.szOsFile = int(sizeof(Handle));
    s.vfs.mxPathname = 4096;
    s.vfs.zName = Name;
    s.vfs.pAppData = &s;
    s.vfs.xOpen = xOpen;
    s.vfs.xDelete = xDelete;
    s.vfs.xAccess = xAccess;
    s.vfs.xFullPathname = xFullPathname;
    s.vfs.xRandomness = xRandomness;
    s.vfs.xSleep = xSleep;
    s.vfs.xCurrentTime = xCurrentTime;
    s.vfs.xGetLastError = xGetLastError;
    s.vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // Registering with 0 does not make this layer the default, so a connection must name it to use
    // it.
    if (sqlite3_vfs_register(&s.vfs, 0) != SQLITE_OK)
        throw std::runtime_error("cannot register the power-cut file layer");
}

PowerCutVfs::~PowerCutVfs()
{
    sqlite3_vfs_unregister(&m_state->vfs);
}

void PowerCutVfs::CutAt(std::int64_t n)
{
    // n counts from the changes made so far: CutAt(1) makes the very next change fail, and zero or
    // negative disarms.
    m_state->cutAt = n > 0 ? m_state->changes + n : 0;
}

bool PowerCutVfs::PoweredOff() const
{
    return m_state->off;
}

std::int64_t PowerCutVfs::Changes() const
{
    return m_state->changes;
}

int PowerCutVfs::OpenFiles() const
{
    return m_state->openFiles;
}

void PowerCutVfs::RestorePower()
{
    State& s = *m_state;
    // Each name changed since its folder's last sync comes back as now or as durable, on a coin
    // toss, and that choice becomes both; a name with no file is erased. Each node still named is
    // settled once, even when several names share it. Its pending writes are dropped, reads see
    // the settled bytes, and its shared memory is cleared.
    if (s.openFiles != 0)
        throw std::logic_error("the power comes back on a machine that still has files open");
    std::vector<Node*> settled;
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        Entry& e = it->second;
        // A name whose folder was not synced since it changed: either way.
        if (e.now != e.durable && s.random() % 2 == 0)
            e.now = e.durable;
        e.durable = e.now;
        if (!e.now) {
            it = s.entries.erase(it);
            continue;
        }
        if (std::find(settled.begin(), settled.end(), e.now.get()) == settled.end()) {
            Node& n = *e.now;
            powercut::Settle(n.durable, n.unsynced, s.sectorSize, s.random);
            n.unsynced.clear();
            n.data = n.durable;
            n.regions.clear();
            settled.push_back(&n);
        }
        ++it;
    }
    s.off = false;
    // The change count is kept, so a later CutAt counts on from here.
    s.cutAt = 0;
}

} // namespace testsupport
