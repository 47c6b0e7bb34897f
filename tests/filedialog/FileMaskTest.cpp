/*
 * Tests the file-filter helpers. ParseFileFilter splits a "description|mask|…" filter into items,
 * SplitFileMask and MatchesFileMask test names against semicolon-separated wildcard patterns, and
 * FormatFileSize prints sizes for a locale. Each test runs a table of cases in a loop and puts the
 * input into the failure message.
 */
#include "filedialog/FileMask.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, PartsPairUpAsDescriptionAndMask)
{
    struct Case {
        const char* filter;
        QStringList descriptions;
        QStringList masks;
    } const cases[] = {
        {"*.*", {"*.*"}, {"*.*"}},
        {"Language File (*.ldb)|*.ldb", {"Language File (*.ldb)"}, {"*.ldb"}},
        {"Language File|*.ldb|All", {"Language File"}, {"*.ldb"}}, // last description dropped
        {"Pictures|*.bmp;*.jpg|All|*.*", {"Pictures", "All"}, {"*.bmp;*.jpg", "*.*"}},
        {"", {}, {}},
        {"|", {""}, {""}},
        {"||", {""}, {""}},
        {"a|b|c|d|e", {"a", "c"}, {"b", "d"}},
        {"|*.x|", {""}, {"*.x"}},
    };
    for (const Case& c : cases) {
        const QList<TFileFilterItem> items = ParseFileFilter(QString::fromUtf8(c.filter));
        QStringList descriptions, masks;
        for (const TFileFilterItem& i : items) {
            descriptions.append(i.Description);
            masks.append(i.Mask);
        }
        EXPECT_EQ(descriptions, c.descriptions) << c.filter;
        EXPECT_EQ(masks, c.masks) << c.filter;
    }
}

TEST(FileFilter, MasksMatchWithWildcardsIgnoringCase)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } const cases[] = {
        {"README", "*.*", true}, // every name, with or without a dot
        {"a.ldb", "*.ldb", true},
        {"NOTES.LDB", "*.ldb", true},
        {"a.ldb.bak", "*.ldb", false},
        {"a.ldbx", "*.ldb", false},
        {"a.txt", "*.ldb;*.txt", true},
        {"a.txt", " *.ldb ; *.txt ", true}, // blanks around patterns
        {"a.txt", ";;", true}, // no pattern at all is every file
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"[x].txt", "[x].txt", true}, // brackets are plain characters
        {"x.txt", "[x].txt", false},
        {"a+b(1).txt", "a+b(1).*", true},
        {"back\\slash", "back\\*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false}, // no blow-up
        {"über.txt", "Ü*", true},
        {"", "*", true},
        {"a", "", true},
    };
    // Each mask is split into patterns before matching, and an empty mask matches any name.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(QString::fromUtf8(c.name), SplitFileMask(QString::fromUtf8(c.mask))), c.match)
            << c.name << " " << c.mask;
}

TEST(FileFilter, SizesInBytesKilobytesAndMegabytes)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        qint64 size;
        const char* english;
        const char* german;
    } const cases[] = {
        {0, "0 Bytes", "0 Bytes"},
        {1023, "1023 Bytes", "1023 Bytes"},
        {1024, "1.00 KB", "1,00 KB"},
        {1536, "1.50 KB", "1,50 KB"},
        {1048575, "1024.00 KB", "1024,00 KB"},
        {1048576, "1.00 MB", "1,00 MB"},
        {5767168, "5.50 MB", "5,50 MB"},
        {qint64(3000) * 1048576, "3000.00 MB", "3000,00 MB"}, // no thousands separator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFileSize(c.size, english), c.english);
        EXPECT_EQ(FormatFileSize(c.size, german), c.german);
    }
}

} // namespace
