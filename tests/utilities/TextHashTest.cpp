// Hashes of texts for lookup tables: the letter-case variants must agree
// with Qt's toLower and toUpper exactly, fast path or not.
#include "utilities/TextHash.h"

#include <QSet>
#include <gtest/gtest.h>

#include <set>

namespace {

// Characters whose case Qt changes in unusual ways: to ASCII (Kelvin sign,
// dotless i, long s, ligatures), to two units (capital I with dot), or not
// at all outside a surrogate pair.
const char16_t Unusual[] = {u'\u212A', u'\u0131', u'\u017F', u'\uFB00', u'\u00DF', u'\u1E9E', u'\u0130',
                            u'\u03A3', u'\u03C2', u'\u00C4', u'\u00E4', u'\uFFFF', u'\0'};

// Texts of every length up to nine, each unusual character at every place
// of a mixed-case ASCII text, and a smiley (a surrogate pair) among them.
QStringList samples()
{
    const QString ascii = QStringLiteral("aBcDeFgHi");
    QStringList out;
    for (int n = 0; n <= ascii.size(); ++n) {
        out << ascii.left(n);
        for (int at = 0; at < n; ++at) {
            for (char16_t c : Unusual) {
                QString s = ascii.left(n);
                s[at] = QChar(c);
                out << s;
            }
        }
    }
    out << QString::fromUtf16(u"X\U0001F600yZ") << QString::fromUtf16(u"\U00010400bc"); // Deseret capital
    return out;
}

TEST(TextHash, CaseVariantsHashAsQtsLowerAndUpperText)
{
    for (const QString& s : samples()) {
        EXPECT_EQ(texthash::HashLower(s), texthash::HashUnits(s.toLower())) << qPrintable(s);
        EXPECT_EQ(texthash::HashUpper(s), texthash::HashUnits(s.toUpper())) << qPrintable(s);
        EXPECT_EQ(texthash::HashLower(s, 7), texthash::HashUnits(s.toLower(), 7)) << qPrintable(s);
    }
    // Every ASCII character at every place of a four-unit step.
    for (int shift = 0; shift < 4; ++shift) {
        QString all(shift, u'.');
        for (char16_t c = 0; c < 128; ++c)
            all += QChar(c);
        EXPECT_EQ(texthash::HashLower(all), texthash::HashUnits(all.toLower())) << shift;
        EXPECT_EQ(texthash::HashUpper(all), texthash::HashUnits(all.toUpper())) << shift;
    }
}

TEST(TextHash, EqualLowerIsEqualityOfQtsLowerText)
{
    const QStringList texts = samples();
    for (const QString& a : texts) {
        for (const QString& b : {a, a.toUpper(), a.toLower(), a.toCaseFolded(), QString(a).append(u'a')}) {
            EXPECT_EQ(texthash::EqualLower(a, b), a.toLower() == b.toLower()) << qPrintable(a) << " " << qPrintable(b);
            if (texthash::EqualLower(a, b)) {
                EXPECT_EQ(texthash::HashLower(a), texthash::HashLower(b)) << qPrintable(a) << " " << qPrintable(b);
            }
        }
    }
    for (int i = 0; i < 200; ++i) {
        const QString& a = texts[(i * 7919) % texts.size()];
        const QString& b = texts[(i * 104729 + 13) % texts.size()];
        EXPECT_EQ(texthash::EqualLower(a, b), a.toLower() == b.toLower()) << qPrintable(a) << " " << qPrintable(b);
    }
    // Every pair of ASCII characters, at every place of a four-unit step.
    for (int at = 0; at < 5; ++at) {
        for (char16_t x = 0; x < 128; ++x) {
            for (char16_t y = 0; y < 128; ++y) {
                QString a(5, u'q');
                QString b(5, u'Q');
                a[at] = QChar(x);
                b[at] = QChar(y);
                ASSERT_EQ(texthash::EqualLower(a, b), a.toLower() == b.toLower())
                    << at << " " << int(x) << " " << int(y);
            }
        }
    }
    // A character whose lower case has two units makes texts of different
    // lengths equal.
    EXPECT_TRUE(texthash::EqualLower(QString::fromUtf16(u"\u0130x"), QString::fromUtf16(u"i\u0307X")));
}

TEST(TextHash, SpreadsNamesOverATable)
{
    // Ten thousand names as a program gives them, in 4,096 places: random
    // hashes leave about 3,740 places used.
    std::set<std::size_t> low;
    QSet<std::size_t> all;
    for (int i = 0; i < 10000; ++i) {
        const std::size_t h = texthash::HashUnits(QStringLiteral("Value%1").arg(i));
        low.insert(h & 4095);
        all.insert(h);
    }
    EXPECT_GT(low.size(), 3600u);
    EXPECT_EQ(all.size(), 10000);
    // Length, seed and every unit count.
    EXPECT_NE(texthash::HashUnits(QStringLiteral("a")), texthash::HashUnits(QString::fromUtf16(u"a\0", 2)));
    EXPECT_NE(texthash::HashUnits(QStringLiteral("a"), 1), texthash::HashUnits(QStringLiteral("a"), 2));
    EXPECT_NE(texthash::Combine(texthash::HashUnits(u"ab"), texthash::HashUnits(u"c")),
              texthash::Combine(texthash::HashUnits(u"a"), texthash::HashUnits(u"bc")));
    QSet<std::size_t> units;
    for (int u = 0; u < 0x10000; ++u)
        units.insert(texthash::HashUnits(QString(QChar(char16_t(u)))));
    EXPECT_EQ(units.size(), 0x10000);
}

} // namespace
