#pragma once

// What a power cut leaves of a file, shared by the simulated SQLite file
// layer (PowerCutVfs.h) and the simulated file system (PowerCutFileSystem.h).
//
// A disk holds what was synced. Writes since then sit in caches, and at a
// cut any of them may have reached the platter or not, in any order, a
// sector at a time; a sector being written as the power went may be torn
// (part new, part old) or hold garbage where it was being written. Bytes of
// a sector that a write did not cover keep their value: the power-safe
// overwrite that SQLite's own file layer claims for Linux disks, and that
// the store relies on. The model keeps each sector's part of each unsynced
// write, in the order written, whole, torn, as garbage, or not at all, and
// each unsynced size change or not.

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace testsupport::powercut {

using Random = std::mt19937_64;

// A write of bytes at offset, or (truncate) a size change to offset.
struct Change {
    bool truncate = false;
    std::int64_t offset = 0;
    std::string bytes;
};

// Applies a change as it happened.
void Apply(std::string& file, const Change& change);

// The file after a cut: durable with a random part of unsynced applied,
// sector by sector, as described above.
void Settle(std::string& durable, const std::vector<Change>& unsynced, int sectorSize, Random& random);

// A number for a new seed: FOCIMO_CRASH_SEED when set, else a fresh one.
std::uint64_t SeedFromEnvironment();
// FOCIMO_CRASH_CUTS when set to a positive number, else the fallback.
std::int64_t CutsFromEnvironment(std::int64_t fallback);
// A temporary folder for a simulation's files: in memory where the system
// offers it, since a disk's metadata work would take most of the time, else
// on disk. Check isValid().
std::unique_ptr<QTemporaryDir> ScratchFolder();

} // namespace testsupport::powercut
