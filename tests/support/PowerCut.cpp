/*
 * Models what a power cut leaves of one file held as a byte string. Apply replays a Change
 * exactly. Settle cuts each unsynced write at sector boundaries and gives each piece a fate:
 * whole, lost, torn or garbage. Every choice is drawn from the caller's generator, so one seed
 * gives the same cut again. The remaining functions read the seed and the cut count from the
 * environment and pick a scratch folder for the simulation's files.
 */
#include "tests/support/PowerCut.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstring>

namespace testsupport::powercut {

namespace {

// Copies n bytes to position at, first growing the file with zero bytes when the write ends past
// its end. For example, a 10-byte file and a 4-byte write at 12 give 16 bytes, with zeros at 10
// and 11. A count of zero or less does nothing.
void put(std::string& file, std::int64_t at, const char* data, std::int64_t n)
{
    if (n <= 0)
        return;
    if (std::int64_t(file.size()) < at + n)
        file.resize(std::size_t(at + n), '\0');
    std::memcpy(file.data() + at, data, std::size_t(n));
}

} // namespace

void Apply(std::string& file, const Change& change)
{
    // A size change sets the size to offset, so it can also grow the file, filling the new bytes
    // with zeros.
    if (change.truncate)
        file.resize(std::size_t(change.offset), '\0');
    else
        put(file, change.offset, change.bytes.data(), std::int64_t(change.bytes.size()));
}

namespace {

// One sector's part of a write, or a size change.
struct Piece {
    // Points into the vector passed to Settle, so a piece must not outlive it. at and end are a
    // half-open range of file offsets; both are zero for a size change.
    const Change* change;
    std::int64_t at;
    std::int64_t end;
};

// The order of values matters: Settle builds Fate(1 + random() % 3) to pick among Lost, Torn and
// Garbage, so Whole must stay first.
enum class Fate {
    Whole,
    Lost,
    Torn,
    Garbage,
};

void settlePiece(std::string& file, const Piece& p, Fate fate, Random& random)
{
    // A size change has no sectors: it happens wholly under Whole, and every other fate drops it.
    if (p.change->truncate) {
        if (fate == Fate::Whole)
            Apply(file, *p.change);
        return;
    }
    // Start within the change's own bytes: a write at 1000 whose piece starts at 1024 begins 24
    // bytes into them.
    const char* bytes = p.change->bytes.data() + (p.at - p.change->offset);
    const std::int64_t length = p.end - p.at;
    switch (fate) {
    case Fate::Whole:
        put(file, p.at, bytes, length);
        break;
    case Fate::Lost:
        break;
    case Fate::Torn: {
        // The power went while the sector was written: its start or its
        // end is new.
        const std::int64_t part = length > 1 ? 1 + std::int64_t(random() % std::uint64_t(length - 1)) : 1;
        // part runs from 1 to length-1, so a torn piece of two or more bytes never lands whole; a
        // 1-byte piece gets part 1 and lands whole. An even draw makes the start new, an odd one
        // the end.
        if (random() % 2 == 0)
            put(file, p.at, bytes, part);
        else
            put(file, p.end - part, bytes + (length - part), part);
        break;
    }
    case Fate::Garbage: {
        // Garbage where the sector was being written; its other bytes keep
        // their value (a power-safe overwrite).
        std::string noise(std::size_t(length), '\0');
        // Each byte of the piece's range gets its own random value; bytes outside the range are
        // untouched.
        for (char& c : noise)
            c = char(random());
        put(file, p.at, noise.data(), length);
        break;
    }
    }
}

// Sorts a roll of 0 to 99 into bands. With 40, 35 and 20, rolls 0-39 are Whole, 40-74 Lost, 75-94
// Torn and 95-99 Garbage.
Fate scattered(Random& random, int wholeIn100, int lostIn100, int tornIn100)
{
    const auto roll = int(random() % 100);
    if (roll < wholeIn100)
        return Fate::Whole;
    if (roll < wholeIn100 + lostIn100)
        return Fate::Lost;
    return roll < wholeIn100 + lostIn100 + tornIn100 ? Fate::Torn : Fate::Garbage;
}

} // namespace

void Settle(std::string& durable, const std::vector<Change>& unsynced, int sectorSize, Random& random)
{
    // Truncates become one piece each. Writes are cut at sector boundaries: with 512-byte sectors,
    // a 1000-byte write at 300 gives pieces 300-512, 512-1024 and 1024-1300.
    std::vector<Piece> pieces;
    for (const Change& change : unsynced) {
        if (change.truncate) {
            pieces.push_back({&change, 0, 0});
            continue;
        }
        const std::int64_t end = change.offset + std::int64_t(change.bytes.size());
        for (std::int64_t at = change.offset; at < end;) {
            const std::int64_t pieceEnd = std::min(end, at / sectorSize * sectorSize + sectorSize);
            pieces.push_back({&change, at, pieceEnd});
            at = pieceEnd;
        }
    }
    // How far the drive had got with its cache: a little, scattered; most
    // of it; everything up to some sector, in the order written; or all of
    // it, though the sync had not returned.
    switch (random() % 4) {
    case 0:
        for (const Piece& p : pieces)
            settlePiece(durable, p, scattered(random, 40, 35, 20), random);
        break;
    case 1:
        for (const Piece& p : pieces)
            settlePiece(durable, p, scattered(random, 90, 5, 4), random);
        break;
    case 2:
        for (const Piece& p : pieces)
            settlePiece(durable, p, Fate::Whole, random);
        break;
    default: {
        // A prefix of 0 to all pieces lands whole, in the order written. The piece just after the
        // prefix, if any, is lost, torn or garbage, and every later one is lost.
        const std::size_t reached = std::size_t(random() % (pieces.size() + 1));
        for (std::size_t i = 0; i < reached; ++i)
            settlePiece(durable, pieces[i], Fate::Whole, random);
        if (reached < pieces.size())
            settlePiece(durable, pieces[reached], Fate(1 + random() % 3), random);
        break;
    }
    }
}

std::uint64_t SeedFromEnvironment()
{
    bool ok = false;
    // Base 0 accepts decimal, 0x-prefixed hex or leading-zero octal. Without a parsable value, two
    // random_device draws make the seed, the first as its upper half.
    const std::uint64_t seed = qEnvironmentVariable("FOCIMO_CRASH_SEED").toULongLong(&ok, 0);
    if (ok)
        return seed;
    return std::random_device{}() * 0x100000000ull + std::random_device{}();
}

std::int64_t CutsFromEnvironment(std::int64_t fallback)
{
    bool ok = false;
    const std::int64_t cuts = qEnvironmentVariable("FOCIMO_CRASH_CUTS").toLongLong(&ok, 0);
    // Zero, negative or unparsable values give the fallback.
    return ok && cuts > 0 ? cuts : fallback;
}

std::unique_ptr<QTemporaryDir> ScratchFolder()
{
    // /dev/shm is a memory-backed folder on Linux. When it is not writable, or no folder can be
    // made there, the default temporary location is used.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        auto inMemory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/focimo-powercut-XXXXXX"));
        if (inMemory->isValid())
            return inMemory;
    }
    return std::make_unique<QTemporaryDir>();
}

} // namespace testsupport::powercut
