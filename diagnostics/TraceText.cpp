/*
 * Turns trace entries into text and back. EncodeTraceText fills a fixed field with bounded UTF-8,
 * and DecodeTraceText reads it back up to its first zero. FormatTraceTime, with the helpers
 * civilFromDays and digits, renders a day count as a date and time. TraceLine joins these into one
 * line of fixed columns, and TraceSlotsInOrder and TraceLines walk a ring from oldest to newest;
 * no function keeps state between calls.
 */
#include "diagnostics/TraceText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int64_t MsPerDay = 86400000;
// 1 January 0001 and 1 January 10000 in days since 30 December 1899.
constexpr double FirstDay = -693593.0;
constexpr double EndDay = 2958466.0;

// Days since 1 January 1970 to year, month, day (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // Moving the origin to 1 March of year 0 puts each leap day at the end of a computed year, and
    // eras are 400-year cycles of 146097 days, floor-divided so that negative days work. Traced
    // for z = 0: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Writes exactly count digits right to left, zero-padded, dropping higher digits: 7 with count 2
// gives "07". value must not be negative.
char* digits(char* out, std::int64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

// Padding only adds blanks: a longer field pushes the rest to the right.
void appendPadded(QString& line, const QString& field, qsizetype width)
{
    line += field;
    if (field.size() < width)
        line.append(QString(width - field.size(), u' '));
}

} // namespace

void EncodeTraceText(char* field, std::size_t size, QStringView text)
{
    std::size_t used = 0;
    // size must be at least 1, since limit is size - 1 on an unsigned type; the byte left over is
    // always a terminating zero.
    const std::size_t limit = size - 1;
    const qsizetype n = text.size();
    const char16_t* units = text.utf16();
    qsizetype i = 0;
    // Most texts are ASCII: many characters at a time while they are, one
    // byte each.
#if defined(__SSE2__)
    while (i + 16 <= n && used + 16 <= limit) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i beyondAscii = _mm_set1_epi16(std::int16_t(0xFF80));
        // Masking with 0xFF80 keeps any bit above 0x7F. When all 16 lanes compare equal to zero
        // (mask 0xFFFF), all 16 units are ASCII, and the saturating pack then copies their low
        // bytes exactly.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(low, high), beyondAscii), _mm_setzero_si128()))
            != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(field + used), _mm_packus_epi16(low, high));
        used += 16;
        i += 16;
    }
#endif
    while (i + 8 <= n && used + 8 <= limit) {
        std::uint64_t low;
        std::uint64_t high;
        std::memcpy(&low, units + i, 8);
        // Each 64-bit word holds four UTF-16 units, so low and high cover eight, and the same
        // 0xFF80 mask per unit finds any non-ASCII one.
        std::memcpy(&high, units + i + 4, 8);
        if (((low | high) & 0xFF80FF80FF80FF80ull) != 0)
            break;
        for (int j = 0; j < 8; ++j)
            field[used + std::size_t(j)] = char(units[i + j]);
        used += 8;
        i += 8;
    }
    for (; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1].unicode() >= 0xDC00
            && text[i + 1].unicode() <= 0xDFFF) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
            // four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate is no character
        }
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // A character that no longer fits ends the text instead of being cut.
        if (used + length > limit)
            break;
        char* out = field + used;
        switch (length) {
        case 1:
            out[0] = char(c);
            break;
        case 2:
            out[0] = char(0xC0 | (c >> 6));
            out[1] = char(0x80 | (c & 0x3F));
            break;
        case 3:
            out[0] = char(0xE0 | (c >> 12));
            out[1] = char(0x80 | ((c >> 6) & 0x3F));
            out[2] = char(0x80 | (c & 0x3F));
            break;
        default:
            out[0] = char(0xF0 | (c >> 18));
            out[1] = char(0x80 | ((c >> 12) & 0x3F));
            out[2] = char(0x80 | ((c >> 6) & 0x3F));
            out[3] = char(0x80 | (c & 0x3F));
            break;
        }
        used += length;
    }
    std::memset(field + used, 0, size - used);
}

QString DecodeTraceText(const char* field, std::size_t size)
{
    const auto* end = static_cast<const char*>(std::memchr(field, 0, size));
    // memchr stops at size, so a field without a zero yields exactly size bytes.
    return QString::fromUtf8(field, end ? end - field : qsizetype(size));
}

QString FormatTraceTime(double time)
{
    char text[24];
    if (!std::isfinite(time) || time < FirstDay || time >= EndDay) {
        std::memcpy(text, "0000.00.00  00:00:00:000", sizeof text);
        return QString::fromLatin1(text, sizeof text);
    }
    // Time 25569.5 gives ms 2209204800000: day 25569 (1 January 1970) and 43200000 ms into it,
    // which is noon.
    const auto ms = std::int64_t(std::llround(time * double(MsPerDay)));
    std::int64_t days = ms / MsPerDay;
    std::int64_t ofDay = ms % MsPerDay;
    // Division truncates toward zero, so a negative time borrows a day: -0.25 gives day -1 at
    // 18:00.
    if (ofDay < 0) {
        ofDay += MsPerDay;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days - 25569, year, month, day);
    char* p = text;
    // Rounding just below EndDay can reach year 10000; the clamp keeps four digits.
    p = digits(p, std::clamp(year, 0, 9999), 4);
    *p++ = '.';
    p = digits(p, month, 2);
    *p++ = '.';
    p = digits(p, day, 2);
    *p++ = ' ';
    *p++ = ' ';
    p = digits(p, ofDay / 3600000, 2);
    *p++ = ':';
    p = digits(p, ofDay / 60000 % 60, 2);
    *p++ = ':';
    p = digits(p, ofDay / 1000 % 60, 2);
    *p++ = ':';
    digits(p, ofDay % 1000, 3);
    return QString::fromLatin1(text, sizeof text);
}

QString TraceLine(const TEntry& entry)
{
    char number[10];
    // The number keeps its last eight digits and is followed by two blanks, making ten columns
    // before the time.
    digits(number, entry.Nr % 100000000u, 8);
    number[8] = number[9] = ' ';
    QString line = QString::fromLatin1(number, sizeof number);
    line.reserve(140);
    appendPadded(line, FormatTraceTime(entry.Time), 30);
    appendPadded(line, DecodeTraceText(entry.ModuleName, sizeof entry.ModuleName), 30);
    appendPadded(line, DecodeTraceText(entry.ObjectName, sizeof entry.ObjectName), 30);
    line += DecodeTraceText(entry.Msg, sizeof entry.Msg);
    return line;
}

QList<int> TraceSlotsInOrder(const TTraceEntrys& list)
{
    QList<int> inOrder;
    // The count is clamped, so a damaged Count never reads beyond TraceSlots slots.
    const int count = std::clamp(list.Count, 0, TraceSlots);
    inOrder.reserve(count);
    if (count < TraceSlots) {
        for (int k = 1; k <= count; ++k)
            inOrder.append(k);
    } else {
        const int newest = list.LineNr >= 1 && list.LineNr <= TraceSlots ? list.LineNr : TraceSlots;
        // With LineNr 5 and 3000 slots this gives 6, 7, ... 3000, 1, ... 5, because the slot after
        // the newest is the oldest. A LineNr outside the range counts as the last slot.
        for (int i = 1; i <= TraceSlots; ++i)
            inOrder.append((newest + i - 1) % TraceSlots + 1);
    }
    inOrder.removeIf([&](int k) { return list.Entry[k - 1].Nr == 0; });
    return inOrder;
}

QStringList TraceLines(const TTraceEntrys& list)
{
    QStringList lines;
    const QList<int> inOrder = TraceSlotsInOrder(list);
    lines.reserve(inOrder.size());
    for (int k : inOrder)
        lines.append(TraceLine(list.Entry[k - 1]));
    return lines;
}
