#pragma once

// An SQLite file layer (VFS) that keeps its files in memory and can lose
// power, after the crash tests SQLite runs on itself. Every write stays in
// the "drive's cache" until its file is synced; at a cut what was not synced
// is partly kept, as PowerCut.h describes, and the shared memory of the
// write-ahead log (-shm) is lost as RAM is. A new name in a folder lasts
// only once the folder is synced, which the file layer does, as SQLite's own
// does, when a new log or journal is first synced, and on deletes that ask
// for it. The disk claims what SQLite's own layer claims on Linux: writes
// leave the bytes around them alone (power-safe overwrite); nothing is
// atomic, nothing is written in order, appends are not safe.
//
// The power goes at the n-th change (write, size change or sync of a named
// file) after CutAt(n): that call and every later one fails, as a dead
// machine's would. The test then closes every database, RestorePower()
// settles what the cut left, and the files open as a rebooted machine finds
// them. Single-threaded use; one instance at a time.

#include <cstdint>
#include <memory>

namespace testsupport {

class PowerCutVfs {
public:
    static constexpr const char* Name = "focimo-powercut";

    // Registers the layer (not as SQLite's default) on an empty disk with
    // sectors of sectorSize bytes.
    PowerCutVfs(std::uint64_t seed, int sectorSize);
    // Unregisters it; every database must be closed.
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // The power goes at the n-th change from now (1: the next); 0: never.
    void CutAt(std::int64_t n);
    bool PoweredOff() const;
    // Changes since the layer was made.
    std::int64_t Changes() const;
    int OpenFiles() const;

    // With every file closed: keeps what the cut left, loses the rest and
    // the shared memory, and switches the power on. Without a cut it loses
    // everything not synced, as a cut at this moment would.
    void RestorePower();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace testsupport
