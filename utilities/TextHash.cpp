#include "utilities/TextHash.h"

#include <cstring>

namespace texthash {

namespace {

constexpr std::uint64_t Mul = 0x9E3779B97F4A7C15ull;
// The bits that are set in a unit above U+007F, four units at a time.
constexpr std::uint64_t NonAscii = 0xFF80FF80FF80FF80ull;
constexpr std::uint64_t LaneHigh = 0x0080008000800080ull;

// A multiply whose high half is folded into its low half: every input bit
// reaches every output bit, so the low bits serve power-of-two tables too.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 p = static_cast<unsigned __int128>(a ^ b) * Mul;
    return std::uint64_t(p) ^ std::uint64_t(p >> 64);
}

inline std::uint64_t load4(const char16_t* p)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    return chunk;
}

// The last one to three units; the rest of the chunk is zero (the length,
// hashed first, tells "a" from "a" and U+0000).
inline std::uint64_t loadTail(const char16_t* p, qsizetype n)
{
    std::uint64_t chunk = 0;
    for (qsizetype i = 0; i < n; ++i)
        chunk |= std::uint64_t(p[i]) << (16 * i);
    return chunk;
}

// Letter case of four ASCII units at once: a unit gets bit 7 of its lane
// set by adding the distance to 0x80 from the first letter, and not from
// the one after the last; no lane overflows into the next.
inline std::uint64_t lowerAscii(std::uint64_t x)
{
    const std::uint64_t upper = (x + 0x003F003F003F003Full) & ~(x + 0x0025002500250025ull) & LaneHigh;
    return x | (upper >> 2);
}

inline std::uint64_t upperAscii(std::uint64_t x)
{
    const std::uint64_t lower = (x + 0x001F001F001F001Full) & ~(x + 0x0005000500050005ull) & LaneHigh;
    return x & ~(lower >> 2);
}

inline std::uint64_t asIs(std::uint64_t x)
{
    return x;
}

// Hashes the units through toCase; false when a unit is not ASCII and
// toCase would not be what Qt does to it.
template<std::uint64_t (*ToCase)(std::uint64_t), bool AsciiOnly>
bool hashChunks(QStringView text, std::uint64_t seed, std::size_t& hash)
{
    std::uint64_t h = mix(seed, std::uint64_t(text.size()));
    const char16_t* p = text.utf16();
    qsizetype n = text.size();
    for (; n >= 4; p += 4, n -= 4) {
        const std::uint64_t chunk = load4(p);
        if (AsciiOnly && (chunk & NonAscii))
            return false;
        h = mix(h, ToCase(chunk));
    }
    if (n > 0) {
        const std::uint64_t chunk = loadTail(p, n);
        if (AsciiOnly && (chunk & NonAscii))
            return false;
        h = mix(h, ToCase(chunk));
    }
    hash = std::size_t(mix(h, Mul));
    return true;
}

bool isAscii(QStringView text)
{
    const char16_t* p = text.utf16();
    qsizetype n = text.size();
    std::uint64_t any = 0;
    for (; n >= 4; p += 4, n -= 4)
        any |= load4(p);
    return ((any | loadTail(p, n)) & NonAscii) == 0;
}

bool equalLowerSlow(QStringView a, QStringView b)
{
    return a.toString().toLower() == b.toString().toLower();
}

} // namespace

std::size_t HashUnits(QStringView text, std::uint64_t seed)
{
    std::size_t hash = 0;
    hashChunks<asIs, false>(text, seed, hash);
    return hash;
}

std::size_t HashLower(QStringView text, std::uint64_t seed)
{
    std::size_t hash = 0;
    if (!hashChunks<lowerAscii, true>(text, seed, hash))
        hash = HashUnits(text.toString().toLower(), seed);
    return hash;
}

std::size_t HashUpper(QStringView text, std::uint64_t seed)
{
    std::size_t hash = 0;
    if (!hashChunks<upperAscii, true>(text, seed, hash))
        hash = HashUnits(text.toString().toUpper(), seed);
    return hash;
}

bool EqualLower(QStringView a, QStringView b)
{
    if (a.size() != b.size()) {
        // Only a character whose case changes its length can make them equal.
        return !(isAscii(a) && isAscii(b)) && equalLowerSlow(a, b);
    }
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    qsizetype n = a.size();
    for (; n >= 4; p += 4, q += 4, n -= 4) {
        const std::uint64_t x = load4(p);
        const std::uint64_t y = load4(q);
        if ((x | y) & NonAscii)
            return equalLowerSlow(a, b);
        // All before was ASCII in both, so the lower-case texts differ here.
        if (x != y && lowerAscii(x) != lowerAscii(y))
            return false;
    }
    const std::uint64_t x = loadTail(p, n);
    const std::uint64_t y = loadTail(q, n);
    if ((x | y) & NonAscii)
        return equalLowerSlow(a, b);
    return lowerAscii(x) == lowerAscii(y);
}

std::size_t Combine(std::size_t hash, std::size_t more)
{
    return std::size_t(mix(std::uint64_t(hash) + Mul, std::uint64_t(more)));
}

} // namespace texthash
