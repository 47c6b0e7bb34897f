// Entry texts, lines and the order of a ring's lines, on rings of any
// content.
#include "diagnostics/TraceText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The field is filled with 'z' first, so any byte that EncodeTraceText leaves untouched shows up
// as a 'z' and not as a zero.
QByteArray field(const QString& text, std::size_t size)
{
    QByteArray bytes(qsizetype(size), 'z');
    EncodeTraceText(bytes.data(), size, text);
    return bytes;
}

TEST(TraceTextTest, TextsAreCutAtWholeCharactersAndEndInZeros)
{
    struct Case {
        QString text;
        std::size_t size;
        QByteArray stored; // before the zeros
    };
    const QString euro = QString::fromUtf8("\u20AC"); // 3 bytes
    const QString clef = QString::fromUtf8("\U0001D11E"); // 4 bytes, a surrogate pair
    // In a field of 35 bytes, at most 34 hold text and at least one zero ends it. 31 'a' plus the
    // 3-byte euro fill 34 exactly, while 33 'a' plus the euro would need 36, so the euro is
    // dropped whole. The same holds for 30 or 31 'a' before the 4-byte clef. A lone surrogate is
    // stored as the 3-byte replacement character.
    const Case cases[] = {
        {"short", 35, "short"},
        {QString(40, u'a'), 35, QByteArray(34, 'a')},
        {QString(33, u'a') + euro, 35, QByteArray(33, 'a')}, // would need 36 bytes
        {QString(31, u'a') + euro, 35, QByteArray(31, 'a') + "\xE2\x82\xAC"},
        {QString(31, u'a') + clef, 35, QByteArray(31, 'a')},
        {QString(30, u'a') + clef, 35, QByteArray(30, 'a') + "\xF0\x9D\x84\x9E"},
        {QString(1, QChar(0xD800)) + "x", 35, "\xEF\xBF\xBDx"}, // a lone surrogate
        {QString(), 35, ""},
        {QString(250, u'm'), 200, QByteArray(199, 'm')},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = field(c.text, c.size);
        EXPECT_EQ(bytes.left(c.stored.size()), c.stored) << c.text.toStdString();
        EXPECT_EQ(bytes.mid(c.stored.size()), QByteArray(qsizetype(c.size) - c.stored.size(), '\0'))
            << c.text.toStdString();
        // Decoding gives back exactly the stored bytes read as UTF-8.
        EXPECT_EQ(DecodeTraceText(bytes.constData(), c.size), QString::fromUtf8(c.stored));
    }
}

// ASCII goes in many characters at a time: a character beyond ASCII at any
// place of a long text, at either end of a field, comes out whole or not at
// all, as one character after the other would give it.
TEST(TraceTextTest, LongTextsWithOneCharacterBeyondAsciiAnywhereAreCutAsCharacterByCharacter)
{
    // The first and last code points of each UTF-8 length, a pair needing 4 bytes, and a lone low
    // surrogate.
    const QString others[] = {QString(QChar(0x80)),
                              QString(QChar(0xE9)),
                              QString(QChar(0xFF)),
                              QString(QChar(0x100)),
                              QString(QChar(0x7FF)),
                              QString(QChar(0x20AC)),
                              QString::fromUtf8("\U0001D11E"),
                              QString(QChar(0xDC00))};
    for (const std::size_t size : {std::size_t(35), std::size_t(202)}) {
        for (const QString& other : others) {
            // Every place in the first 40 is tried, where a field of 35 bytes cuts, then every
            // seventh place up to 239.
            for (int at = 0; at < 240; at += at < 40 ? 1 : 7) {
                const QString text = QString(at, u'a') + other + QString(250 - at, u'z');
                QByteArray expected;
                // The expected bytes are built one code point at a time, stopping at the first
                // that no longer fits.
                for (const char32_t c : text.toUcs4()) {
                    const QByteArray one = QString::fromUcs4(&c, 1).toUtf8();
                    // size - 1 keeps room for the closing zero.
                    if (std::size_t(expected.size() + one.size()) > size - 1)
                        break;
                    expected += one;
                }
                const QByteArray bytes = field(text, size);
                // ASSERT stops the loops at the first mismatch, which would otherwise repeat
                // across many places.
                ASSERT_EQ(bytes.left(expected.size()), expected) << size << " " << at << " " << other.toStdString();
                ASSERT_EQ(bytes.mid(expected.size()), QByteArray(qsizetype(size) - expected.size(), '\0'))
                    << size << " " << at;
            }
        }
    }
}

TEST(TraceTextTest, AFieldWithoutZeroIsReadToItsEndAndNoFurther)
{
    const QByteArray bytes = QByteArray(35, 'n') + "beyond";
    EXPECT_EQ(DecodeTraceText(bytes.constData(), 35), QString(35, u'n'));
    const QByteArray broken("\xC3\xFF\x80x", 4);
    // Invalid bytes do not stop decoding: the 'x' after them still comes out.
    EXPECT_EQ(DecodeTraceText(broken.constData(), 4).right(1), "x");
}

TEST(TraceTextTest, TimesAreWrittenToTheMillisecondAndDamageShowsAsZeros)
{
    struct Case {
        double time;
        const char* text;
    };
    // A time counts days from 1899.12.30 00:00 (0.0), with the fraction giving the time of day.
    // For example, 2.5 is two days and a half later, 1900.01.01 at noon, and -1.25 is 1899.12.28
    // at 18:00.
    const Case cases[] = {
        {0.0, "1899.12.30  00:00:00:000"},
        {2.5, "1900.01.01  12:00:00:000"},
        {45000.0 + (13 * 3600 + 5 * 60 + 7) / 86400.0 + 0.123 / 86400.0, "2023.03.15  13:05:07:123"},
        {45000.0 + 86399.9996 / 86400.0, "2023.03.16  00:00:00:000"}, // rounds to the next day
        {-1.25, "1899.12.28  18:00:00:000"},
        {-693593.0, "0001.01.01  00:00:00:000"},
        {2958465.0 + 86399999.0 / 86400000.0, "9999.12.31  23:59:59:999"},
        {2958466.0, "0000.00.00  00:00:00:000"},
        {-1e300, "0000.00.00  00:00:00:000"},
        {std::numeric_limits<double>::quiet_NaN(), "0000.00.00  00:00:00:000"},
        {std::numeric_limits<double>::infinity(), "0000.00.00  00:00:00:000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTraceTime(c.time), QLatin1String(c.text)) << c.time;
}

TEST(TraceTextTest, ALineHasPaddedFieldsThatLongerTextsPush)
{
    TEntry entry{};
    entry.Nr = 100000000;
    entry.Time = 2.5;
    EncodeTraceText(entry.ModuleName, sizeof entry.ModuleName, u"KernelClient");
    EncodeTraceText(entry.ObjectName, sizeof entry.ObjectName, u"TLumKernelCli");
    EncodeTraceText(entry.Msg, sizeof entry.Msg, u"100% done");
    // Nr shows as eight digits: "00000000  " is 10 characters and the time 24, then 6 spaces bring
    // the module to column 40. Module and object are padded to 30 characters each.
    EXPECT_EQ(TraceLine(entry),
              QStringLiteral("00000000  1900.01.01  12:00:00:000      KernelClient                  "
                             "TLumKernelCli                 100% done"));

    // Only the last eight digits of the number are shown.
    entry.Nr = 4294967295u;
    EncodeTraceText(entry.ModuleName, sizeof entry.ModuleName, QString(34, u'M'));
    EncodeTraceText(entry.ObjectName, sizeof entry.ObjectName, u"");
    EncodeTraceText(entry.Msg, sizeof entry.Msg, u"");
    const QString line = TraceLine(entry);
    EXPECT_TRUE(line.startsWith("94967295  "));
    EXPECT_EQ(line.mid(40, 34), QString(34, u'M'));
    // A module of 34 characters is not cut: it pushes the empty object field, still padded to 30,
    // further right.
    EXPECT_EQ(line.size(), 40 + 34 + 30);
}

// A ring whose inOrder hold the given numbers (slot k = numbers[k - 1]).
std::unique_ptr<TTraceEntrys> ring(int count, int lineNr, const QList<std::uint32_t>& numbers)
{
    auto list = std::make_unique<TTraceEntrys>();
    list->Count = count;
    list->LineNr = lineNr;
    for (int k = 1; k <= numbers.size(); ++k)
        list->Entry[k - 1].Nr = numbers[k - 1];
    return list;
}

TEST(TraceTextTest, LinesComeOldestFirstBySlot)
{
    // Filling: inOrder 1 to Count.
    auto filling = ring(3, 3, {1, 2, 3, 99});
    EXPECT_EQ(TraceSlotsInOrder(*filling), QList<int>({1, 2, 3}));

    // Wrapped: the entries numbered 7, 8 and 9 in inOrder 3000, 1 and 2 come
    // last, in that order.
    QList<std::uint32_t> numbers(TraceSlots);
    for (int k = 3; k <= TraceSlots; ++k)
        numbers[k - 1] = std::uint32_t(k + 100); // any older numbers
    numbers[TraceSlots - 1] = 7;
    numbers[0] = 8;
    numbers[1] = 9;
    // LineNr 2 marks slot 2 as the last one written, so the order starts at slot 3 and runs round
    // to it.
    auto wrapped = ring(TraceSlots, 2, numbers);
    const QList<int> inOrder = TraceSlotsInOrder(*wrapped);
    ASSERT_EQ(inOrder.size(), TraceSlots);
    EXPECT_EQ(inOrder.front(), 3);
    EXPECT_EQ(inOrder.mid(TraceSlots - 3), QList<int>({3000, 1, 2}));
    const QStringList lines = TraceLines(*wrapped);
    EXPECT_TRUE(lines[TraceSlots - 3].startsWith("00000007"));
    EXPECT_TRUE(lines[TraceSlots - 1].startsWith("00000009"));

    // Across the wrap of the numbers: 99999999, 100000000, 1 stay in order.
    numbers.fill(5);
    numbers[9] = 99999999;
    numbers[10] = 100000000;
    numbers[11] = 1;
    const QStringList across = TraceLines(*ring(TraceSlots, 12, numbers));
    EXPECT_TRUE(across[TraceSlots - 3].startsWith("99999999"));
    EXPECT_TRUE(across[TraceSlots - 2].startsWith("00000000"));
    EXPECT_TRUE(across[TraceSlots - 1].startsWith("00000001"));
}

TEST(TraceTextTest, DamagedHeadsAndEmptySlotsGiveNoMoreThanTheRingHolds)
{
    struct Case {
        int count;
        int lineNr;
        int lines;
    };
    // A Count below 1 gives nothing, and one above TraceSlots reads as a full ring. A LineNr out
    // of range still yields no more than a full ring. The slot holding number 0 is left out, hence
    // TraceSlots - 1.
    const Case cases[] = {
        {-5, 1, 0},
        {0, 2000, 0},
        {99999, 3, TraceSlots - 1}, // read as full; slot 3 holds number 0
        {TraceSlots, -7, TraceSlots - 1},
        {TraceSlots, 123456, TraceSlots - 1},
        {INT32_MIN, INT32_MIN, 0},
    };
    QList<std::uint32_t> numbers(TraceSlots, 1);
    numbers[2] = 0; // an interrupted write
    for (const Case& c : cases) {
        auto list = ring(c.count, c.lineNr, numbers);
        // Slot 1's message has no closing zero, and a line must still be made from it without
        // reading past the field.
        std::memset(list->Entry[0].Msg, 'x', sizeof list->Entry[0].Msg); // no zero at the end
        EXPECT_EQ(TraceLines(*list).size(), c.lines) << c.count << " " << c.lineNr;
    }
}

} // namespace
