#pragma once

#include <QStringView>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding given 16-bit units in a text many units at a time, for the readers
// of large files that look at every unit: language files have 100,000
// lines, and a unit at a time costs them most of their reading.
namespace unitsearch {

// Calls found(position) for every unit of text that equals a or b, first to
// last, while found returns true.
template<typename Found>
void ForEachUnit(QStringView text, char16_t a, char16_t b, Found found)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB));
        // A unit sets two bits of the mask: the lower one is kept.
        unsigned mask = unsigned(_mm_movemask_epi8(hits)) & 0x5555u;
        while (mask != 0) {
            if (!found(i + qsizetype(__builtin_ctz(mask)) / 2))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if ((p[i] == a || p[i] == b) && !found(i))
            return;
    }
}

// Whether every unit of text is ASCII (below U+0080).
inline bool IsAscii(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    std::uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, sizeof chunk);
        any |= chunk;
    }
    for (; i < n; ++i)
        any |= p[i];
    return (any & 0xFF80FF80FF80FF80ull) == 0;
}

} // namespace unitsearch
