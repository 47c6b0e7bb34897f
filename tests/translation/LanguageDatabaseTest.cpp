// The language database format: reading every encoding, the line parser,
// merge-save, the translated test, the clean-up and the character sets.
#include "tests/translation/FixtureForm.h"

#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "utilities/AnsiCodePage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here returns only from this helper; the calling test is marked failed but
// keeps running.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(LanguageFileTest, DecodesEveryEncodingAndLineEnd)
{
    // Each case gives raw file bytes, the encoding DecodeLdbText must detect and the lines it must
    // produce.
    struct Case {
        const char* what;
        QByteArray bytes;
        TLdbEncoding encoding;
        QStringList lines;
    };
    const QString umlauts = QStringLiteral("Gr\u00F6\u00DFe \u20AC");
    // Line ends CR LF, LF and a lone CR all close a line, and a final line end adds no empty line:
    // "\r\n\r\nx\n\r" gives "", "", "x" and one more "" closed by the last CR. Only the first
    // byte-order mark is removed; later marks stay as U+FEFF characters, and in the seven-byte
    // big-endian case the mark, two U+FEFF pairs and one odd byte give U+FEFF U+FEFF U+FFFD.
    const Case cases[] = {
        {"ANSI, mixed line ends", QByteArray("a\r\nb\nc\rd"), TLdbEncoding::Ansi, {"a", "b", "c", "d"}},
        {"trailing CR LF adds no line", QByteArray("a\r\n"), TLdbEncoding::Ansi, {"a"}},
        {"empty lines kept", QByteArray("\r\n\r\nx\n\r"), TLdbEncoding::Ansi, {"", "", "x", ""}},
        {"Windows-1252",
         QByteArray("Gr\xF6\xDF"
                    "e \x80"),
         TLdbEncoding::Ansi,
         {umlauts}},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8() + "\r\n", TLdbEncoding::Utf8, {umlauts}},
        {"UTF-16 LE mark",
         QByteArray("\xFF\xFE", 2) + QByteArray("a\0\r\0\n\0b\0", 8),
         TLdbEncoding::Utf16LE,
         {"a", "b"}},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF", 2) + QByteArray("\0a\0\n\0b", 6), TLdbEncoding::Utf16BE, {"a", "b"}},
        {"UTF-16 LE text starting with U+FEFF",
         QByteArray("\xFF\xFE\xFF\xFEx\0", 6),
         TLdbEncoding::Utf16LE,
         {QStringLiteral("\uFEFFx")}},
        {"UTF-16 BE marks in the text",
         QByteArray("\xFE\xFF\xFE\xFF\xFE\xFF\xFE", 7),
         TLdbEncoding::Utf16BE,
         {QStringLiteral("\uFEFF\uFEFF\uFFFD")}},
        {"UTF-8 text starting with U+FEFF",
         QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx"),
         TLdbEncoding::Utf8,
         {QStringLiteral("\uFEFFx")}},
        {"empty file", QByteArray(), TLdbEncoding::Ansi, {}},
        {"NUL bytes stay characters", QByteArray("a\0b|c", 5), TLdbEncoding::Ansi, {QString::fromUtf16(u"a\0b|c", 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TLdbText text = DecodeLdbText(c.bytes);
        EXPECT_EQ(text.Encoding, c.encoding);
        EXPECT_EQ(text.Lines, c.lines);
        // Writing and reading again keeps every character.
        EXPECT_EQ(DecodeLdbText(EncodeLdbText(text)).Lines, c.lines);
    }
}

// Invalid input never fails the read; each broken sequence becomes U+FFFD.
TEST(LanguageFileTest, DamagedInputGivesReplacementCharacters)
{
    // 0xC3 opens a two-byte UTF-8 sequence that '(' does not continue, so it becomes U+FFFD and
    // '(' is kept as itself.
    EXPECT_EQ(DecodeLdbText(QByteArray("\xEF\xBB\xBF"
                                       "a\xC3(",
                                       6))
                  .Lines,
              QStringList{QStringLiteral("a\uFFFD(")});
    // After the little-endian mark, "a\0" is one character and the lone trailing 'b' cannot form a
    // UTF-16 unit, giving U+FFFD.
    EXPECT_EQ(DecodeLdbText(QByteArray("\xFF\xFE"
                                       "a\0b",
                                       5))
                  .Lines,
              QStringList{QStringLiteral("a\uFFFD")});
}

TEST(LanguageFileTest, WritesEachLineWithCrLfInTheReadEncoding)
{
    // A default TLdbText encodes as ANSI with no mark, and every line, the last one included, is
    // followed by CR LF, so the empty second line adds the second "\r\n".
    TLdbText text;
    text.Lines = {QStringLiteral("\u00E4|\u20AC|\u4E2D"), QString()};
    EXPECT_EQ(EncodeLdbText(text), QByteArray("\xE4|\x80|?\r\n\r\n")) << "ANSI: unknown characters become ?";
    text.Encoding = TLdbEncoding::Utf8;
    // UTF-8 output starts with the EF BB BF mark, the same one DecodeLdbText removes.
    EXPECT_EQ(EncodeLdbText(text), QByteArray("\xEF\xBB\xBF") + text.Lines[0].toUtf8() + "\r\n\r\n");
    text.Encoding = TLdbEncoding::Utf16BE;
    EXPECT_EQ(DecodeLdbText(EncodeLdbText(text)).Lines, text.Lines);
    EXPECT_TRUE(EncodeLdbText(text).startsWith("\xFE\xFF"));

    // Bytes Windows-1252 leaves undefined come back unchanged.
    const QByteArray odd("\x81\x8D\x8F\x90\x9D");
    TLdbText ansiText = DecodeLdbText(odd);
    // The single line had no line end on reading and gains CR LF on writing.
    EXPECT_EQ(EncodeLdbText(ansiText), odd + "\r\n");
}

// ansi::SetCodePage changes state that later ansi calls use, so the test switches back to
// WINDOWS-1252 before it ends; the ANSI expectations in the other tests here are written for that
// code page.
TEST(LanguageFileTest, MultiByteCodePagesGoThroughIconv)
{
    ansi::SetCodePage("CP932");
    const QString japanese = QStringLiteral("\u65E5\u672C\u8A9E abc");
    // Both the a-umlaut, which CP932 lacks, and the lone surrogate 0xD800 become '?', giving the
    // two trailing question marks.
    const QByteArray bytes = ansi::FromUnicode(japanese + QStringLiteral("\u00E4") + QChar(0xD800));
    EXPECT_EQ(ansi::ToUnicode(bytes), japanese + QStringLiteral("??"));
    EXPECT_EQ(ansi::ToUnicode(QByteArray("a\x82")), QStringLiteral("a\u0082")) << "a cut-off character";
    ansi::SetCodePage("WINDOWS-1252");
    // U+1F600 is one character made of two UTF-16 units, and it gives a single '?'.
    EXPECT_EQ(ansi::FromUnicode(QStringLiteral("\u00E4\U0001F600")), QByteArray("\xE4?"));
}

// The built-in Windows-1252 table against iconv's own (reached through
// another name of the same code page): every byte both ways.
TEST(LanguageFileTest, BuiltInWindows1252AgreesWithIconv)
{
    // Byte b sits at index b, so after the size check builtIn[b] and viaIconv[b] both stand for
    // byte b.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    ansi::SetCodePage("CP1252");
    const QString viaIconv = ansi::ToUnicode(all);
    ansi::SetCodePage("WINDOWS-1252");
    const QString builtIn = ansi::ToUnicode(all);
    ASSERT_EQ(builtIn.size(), 256);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(builtIn[b].unicode(), viaIconv[b].unicode()) << "byte " << b;
    EXPECT_EQ(builtIn[0x80], QChar(0x20AC));
    // Converting the decoded text back must give all 256 bytes in order.
    EXPECT_EQ(ansi::FromUnicode(builtIn), all);
}

// One ParseLine case: the input line, whether it yields an entry, and the expected caption, items,
// charset and help text.
struct ParseCase {
    const char* line;
    bool entry;
    const char* caption;
    QStringList items;
    int charset;
    const char* help;
};

TEST(ParseLineTest, FieldsItemsCharsetAndHelp)
{
    // Items are the parts ended by ';': "A;B" gives only A, while "A;B;" gives A and B. A charset
    // that is not a number gives 1, and 300 and -1 give 44 and 255, in these two cases the number
    // modulo 256. The help field takes the rest of the line, bars included. One '|' is enough for
    // an entry; an empty, blank or bar-free line gives none.
    const ParseCase cases[] = {
        {"P|F|TLabel|L|Cap|Hint|||", true, "Cap", {}, 1, ""},
        {"P|F|TLabel|L|Cap|Hint||", true, "Cap", {}, 1, ""},
        {"P|F|TLabel|L|||A;B|204|", true, "", {"A"}, 204, ""},
        {"P|F|TLabel|L|||A;B;|204", true, "", {"A", "B"}, 204, ""},
        {"P|F|TLabel|L||||x|", true, "", {}, 1, ""},
        {"P|F|TLabel|L||||x", true, "", {}, 1, ""},
        {"P|F|TLabel|L||||204|help|with|bars", true, "", {}, 204, "help|with|bars"},
        {"P|F|TLabel|L||||300|", true, "", {}, 44, ""},
        {"P|F|TLabel|L||||-1|", true, "", {}, 255, ""},
        {"P|F|TLabel|L|Cap", true, "", {}, 1, ""}, // four separators: shifted fields
        {" Cap with blanks |", true, "", {}, 1, ""},
        {"", false, "", {}, 1, ""},
        {"   \t ", false, "", {}, 1, ""},
        {"no separator at all", false, "", {}, 1, ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<TLdbEntry> e = ParseLine(QString::fromLatin1(c.line));
        ASSERT_EQ(e.has_value(), c.entry);
        if (!e)
            continue;
        EXPECT_EQ(e->Caption, QLatin1String(c.caption));
        EXPECT_EQ(e->Items, c.items);
        EXPECT_EQ(e->CharSet, c.charset);
        EXPECT_EQ(e->HelpID, QLatin1String(c.help));
    }
    const std::optional<TLdbEntry> e = ParseLine(u" P | F |T|I| cap |h|a;|1|k");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ProgramIdent, QStringLiteral(" P "));
    EXPECT_EQ(e->FormID, QStringLiteral(" F "));
    EXPECT_EQ(e->Caption, QStringLiteral(" cap ")) << "fields are not trimmed";
    EXPECT_EQ(e->Class, QStringLiteral("T"));
    EXPECT_EQ(e->ID, QStringLiteral("I"));
    EXPECT_EQ(e->Hint, QStringLiteral("h"));
}

// Text is what comes before the first '{'; the hint runs to the first '}' or the end, and anything
// after that '}' is dropped, so "A{b}c}" gives A and b.
TEST(ParseLineTest, ItemHints)
{
    const struct {
        const char* item;
        const char* text;
        const char* hint;
    } cases[] = {{"Name", "Name", ""},        {"Name{}", "Name", ""},
                 {"Name{Tip", "Name", "Tip"}, {"Size{Bytes}", "Size", "Bytes"},
                 {"A{b}c}", "A", "b"},        {"{only}", "", "only"}};
    for (const auto& c : cases) {
        const TItemHint part = SplitItemHint(QString::fromLatin1(c.item));
        EXPECT_EQ(part.Text, QLatin1String(c.text)) << c.item;
        EXPECT_EQ(part.Hint, QLatin1String(c.hint)) << c.item;
    }
}

// Nine fields mean eight separators; the charset given as "1" lands in the eighth field and the
// empty help leaves a trailing '|'.
TEST(ParseLineTest, FormatLineWritesNineFields)
{
    TLangRow row{QStringLiteral("VodiDivovavezoForm"),
                 QStringLiteral("TLabel"),
                 QStringLiteral("LabelDistance"),
                 QStringLiteral("Distance to object"),
                 {},
                 {},
                 QStringLiteral("1"),
                 {}};
    EXPECT_EQ(FormatLine(QStringLiteral("<FOCIMO>"), row),
              QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Distance to object|||1|"));
    // A blank ident falls back to the title, while a non-blank one is kept exactly, blanks
    // included.
    EXPECT_EQ(EntryIdent(QStringLiteral("  "), QStringLiteral("Title")), QStringLiteral("Title"));
    EXPECT_EQ(EntryIdent(QStringLiteral(" <X> "), QStringLiteral("Title")), QStringLiteral(" <X> "));
}

// Only the key fields and caption are set; formatting such a row writes "|||1|" after the caption,
// as the merge tests expect.
TLangRow row(const QString& form, const QString& cls, const QString& id, const QString& caption)
{
    TLangRow r;
    r.FormID = form;
    r.Class = cls;
    r.ID = id;
    r.Caption = caption;
    return r;
}

// Rows merge in order, and each sees the lines left by the ones before. Label1 replaces the
// lower-case "<p>|f|tlabel|label1" line, the first holder of its key, and leaves the later
// duplicate alone. Label10 is not touched. TButton B replaces a line holding its key after an 'x'.
// E is appended as "one", and then e, the same key in another case, replaces that appended line
// with "two".
TEST(MergeTest, ReplacesTheFirstLineHoldingTheKeyAndAppendsTheRest)
{
    QStringList lines = {QStringLiteral("not an entry"),
                         QStringLiteral("<OTHER>|F|TLabel|Label1|other app|||1|"),
                         QStringLiteral("<p>|f|tlabel|label1|first|||1|"),
                         QStringLiteral("<P>|F|TLabel|Label10|ten|||1|"),
                         QStringLiteral("<P>|F|TLabel|Label1|duplicate|||1|"),
                         QStringLiteral("x<P>|F|TButton|B|inside a line|||1|")};
    MergeEntries(lines,
                 {row(QStringLiteral("F"), QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("new")),
                  row(QStringLiteral("F"), QStringLiteral("TButton"), QStringLiteral("B"), QStringLiteral("btn")),
                  row(QStringLiteral("F"), QStringLiteral("TEdit"), QStringLiteral("E"), QStringLiteral("one")),
                  row(QStringLiteral("F"), QStringLiteral("TEdit"), QStringLiteral("e"), QStringLiteral("two"))},
                 QStringLiteral("<P>"));
    EXPECT_EQ(lines,
              (QStringList{"not an entry", "<OTHER>|F|TLabel|Label1|other app|||1|", "<P>|F|TLabel|Label1|new|||1|",
                           "<P>|F|TLabel|Label10|ten|||1|", "<P>|F|TLabel|Label1|duplicate|||1|",
                           "<P>|F|TButton|B|btn|||1|", "<P>|F|TEdit|e|two|||1|"}));
}

// The index must find exactly what a scan of every line finds.
TEST(MergeTest, IndexedMergeAgreesWithAPlainScan)
{
    // Case variants, ß next to SS and ss, a name holding '|' and an empty name test how
    // upper-casing and separators inside names affect key matching.
    const QStringList names = {"a", "A", "b", "\u00DF", "SS", "ss", "x|y", ""};
    auto* rng = QRandomGenerator::global();
    auto pick = [&] { return names[rng->bounded(int(names.size()))]; };
    // The global generator is not seeded here, so each run tries different lines; the round number
    // in the message names only the failing iteration.
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        const int n = rng->bounded(30);
        for (int i = 0; i < n; ++i) {
            QStringList fields;
            const int count = rng->bounded(12);
            for (int k = 0; k < count; ++k)
                fields << pick();
            lines << fields.join(u'|');
        }
        QList<TLangRow> rows;
        for (int i = 0; i < 5; ++i)
            rows << row(pick(), pick(), pick(), QString::number(i));
        const QString ident = pick();

        // The reference model: for each row in turn, the first line whose upper-cased text
        // contains the upper-cased key is replaced, and otherwise the formatted row is appended.
        QStringList expected = lines;
        for (const TLangRow& r : rows) {
            const QString key = EntryKey(ident, r.FormID, r.Class, r.ID).toUpper();
            qsizetype at = -1;
            for (qsizetype i = 0; i < expected.size() && at < 0; ++i)
                if (expected[i].toUpper().contains(key))
                    at = i;
            if (at >= 0)
                expected[at] = FormatLine(ident, r);
            else
                expected << FormatLine(ident, r);
        }
        MergeEntries(lines, rows, ident);
        ASSERT_EQ(lines, expected) << "round " << round;
    }
}

// Each test gets its own temporary directory, which QTemporaryDir removes when the fixture is
// destroyed.
class SaveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A new file is written in ANSI with no mark. The UTF-8 file keeps its mark, its non-entry line
// gets a CR LF end and its old entry is replaced in place. The UTF-16 file holds only x, so the
// entry is appended after it.
TEST_F(SaveTest, KeepsTheFileEncodingAndWritesNewFilesInAnsi)
{
    const QList<TLangRow> rows = {
        row(QStringLiteral("F"), QStringLiteral("TLabel"), QStringLiteral("L"), QStringLiteral("Gr\u00F6\u00DFe"))};
    ASSERT_TRUE(SaveEntries(path("new.ldb"), rows, QStringLiteral("<P>")));
    EXPECT_EQ(readAll(path("new.ldb")),
              QByteArray("<P>|F|TLabel|L|Gr\xF6\xDF"
                         "e|||1|\r\n"));

    writeAll(path("utf8.ldb"),
             QByteArray("\xEF\xBB\xBF"
                        "keep me\n<P>|F|TLabel|L|old|||1|"));
    ASSERT_TRUE(SaveEntries(path("utf8.ldb"), rows, QStringLiteral("<P>")));
    EXPECT_EQ(readAll(path("utf8.ldb")),
              QByteArray("\xEF\xBB\xBF"
                         "keep me\r\n<P>|F|TLabel|L|")
                  + QStringLiteral("Gr\u00F6\u00DFe").toUtf8() + "|||1|\r\n");

    writeAll(path("utf16.ldb"),
             QByteArray("\xFF\xFE"
                        "x\0",
                        4));
    ASSERT_TRUE(SaveEntries(path("utf16.ldb"), rows, QStringLiteral("<P>")));
    TLdbText back;
    ASSERT_TRUE(ReadLdbFile(path("utf16.ldb"), back));
    EXPECT_EQ(back.Encoding, TLdbEncoding::Utf16LE);
    EXPECT_EQ(back.Lines, (QStringList{"x", QStringLiteral("<P>|F|TLabel|L|Gr\u00F6\u00DFe|||1|")}));
}

TEST_F(SaveTest, ReplacesTheFileInsteadOfWritingIntoIt)
{
    writeAll(path("lang.ldb"), "<P>|F|TLabel|L|old|||1|\r\n");
    // A second name for the old file still shows the old bytes afterwards:
    // the new text went to a new file that took the name over.
    ASSERT_EQ(::link(QFile::encodeName(path("lang.ldb")).constData(), QFile::encodeName(path("old.ldb")).constData()),
              0);
    ASSERT_TRUE(
        SaveEntries(path("lang.ldb"),
                    {row(QStringLiteral("F"), QStringLiteral("TLabel"), QStringLiteral("L"), QStringLiteral("new"))},
                    QStringLiteral("<P>")));
    EXPECT_EQ(readAll(path("lang.ldb")), QByteArray("<P>|F|TLabel|L|new|||1|\r\n"));
    EXPECT_EQ(readAll(path("old.ldb")), QByteArray("<P>|F|TLabel|L|old|||1|\r\n"));
}

// The folder does not exist, so SaveEntries must return false, fill in the error text and leave no
// file in the directory.
TEST_F(SaveTest, AFailedSaveReportsAndLeavesNothingBehind)
{
    QString error;
    EXPECT_FALSE(SaveEntries(path("no/such/folder/x.ldb"),
                             {row(QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("I"), {})},
                             QStringLiteral("<P>"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Lines match by title or ident in any case, here title, TITLE and "<p>", and by the whole name,
// so the Label10 line does not count for Label1. The last argument is the number of list texts
// required: "a;b;" holds two, so 2 passes and 3 fails. With an empty ident the "<p>" line is no
// longer found.
TEST(IsTranslatedTest, FindsEntriesByTitleOrIdentAndCountsListTexts)
{
    const QStringList lines = {QStringLiteral("title|F|TLabel|Label10|x|||1|"),
                               QStringLiteral("<p>|f|TMyVars|Vars|||a;b;|1|"),
                               QStringLiteral("TITLE|F|TButton|B|x|||1|")};
    const QString ident = QStringLiteral("<P>");
    const QString title = QStringLiteral("Title");
    EXPECT_FALSE(
        IsTranslated(lines, ident, title, QStringLiteral("F"), QStringLiteral("TLabel"), QStringLiteral("Label1")));
    EXPECT_TRUE(
        IsTranslated(lines, ident, title, QStringLiteral("F"), QStringLiteral("TLabel"), QStringLiteral("Label10")));
    EXPECT_TRUE(IsTranslated(lines, ident, title, QStringLiteral("F"), QStringLiteral("TButton"), QStringLiteral("B")));
    EXPECT_TRUE(
        IsTranslated(lines, ident, title, QStringLiteral("F"), QStringLiteral("TMyVars"), QStringLiteral("Vars"), 2));
    EXPECT_FALSE(
        IsTranslated(lines, ident, title, QStringLiteral("F"), QStringLiteral("TMyVars"), QStringLiteral("Vars"), 3));
    EXPECT_FALSE(IsTranslated(lines, QString(), title, QStringLiteral("F"), QStringLiteral("TMyVars"),
                              QStringLiteral("Vars"), 2));
}

// Index and charset number convert both ways for these pairs. An index outside 0 to 18 gives
// charset 1, and an unknown number such as 3 or 1000 gives index 4, the index paired with 1.
TEST(CharsetTest, TableBothWays)
{
    EXPECT_EQ(CharsetNames().size(), CharsetCount);
    EXPECT_EQ(CharsetName(13), QStringLiteral("Russian"));
    const struct {
        int index, number;
    } pairs[] = {{0, 0}, {1, 178}, {4, 1}, {11, 77}, {12, 255}, {13, 204}, {15, 2}, {18, 163}};
    for (const auto& p : pairs) {
        EXPECT_EQ(CharsetFromIndex(p.index), p.number);
        EXPECT_EQ(IndexFromCharset(p.number), p.index);
    }
    EXPECT_EQ(CharsetFromIndex(-1), 1);
    EXPECT_EQ(CharsetFromIndex(19), 1);
    EXPECT_EQ(IndexFromCharset(3), 4);
    EXPECT_EQ(IndexFromCharset(1000), 4);
}

TEST(CleanUnusedTest, AsksForEachMissingComponentOfThisProgram)
{
    QTemporaryDir dir;
    // The fixture form stays alive for the whole CleanUnused call; the kept and asked lines are
    // judged against its object name and its components' classes and names.
    TFixtureForm form;
    const QString file = dir.filePath(QStringLiteral("clean.ldb"));
    writeAll(file,
             "<P>|FixtureForm|TLabel|Label1|kept, exists|||1|\r\n"
             "<OTHER>|FixtureForm|TLabel|Gone|other app|||1|\r\n"
             "comment line\r\n"
             "<p>|fixtureform|tlabel|GoneA|ask, yes|||1|\r\n"
             "<P>|NoSuchForm|TLabel|Label1|ask, no|||1|\r\n"
             "<P>|FixtureForm|TButton|Label1|ask, yes: class differs|||1|\r\n");
    QStringList asked;
    // Declines only the NoSuchForm question, so exactly that entry survives although it was asked
    // about.
    const TAskRemove ask = [&](const QString& question) {
        asked << question;
        return !question.contains(QStringLiteral("NoSuchForm"));
    };
    // Three entries of this program name no existing component: GoneA, written in lower case, the
    // TButton named Label1 and the NoSuchForm line. The Label1 label exists, and the other
    // program's line and the comment line are never asked about; two questions are accepted, and 2
    // is the number returned.
    EXPECT_EQ(CleanUnused(file, QStringLiteral("<P>"), {}, ask), 2);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(
        asked[0],
        QStringLiteral("Unable to find component in form\r\n\r\nApplication:  <P>\r\n         Form:  FixtureForm\r\n"
                       "         Class:  TButton\r\n        Name:  Label1\r\n\r\nRemove entry from database"))
        << "lines are visited from the last";
    EXPECT_EQ(readAll(file),
              QByteArray("<P>|FixtureForm|TLabel|Label1|kept, exists|||1|\r\n"
                         "<OTHER>|FixtureForm|TLabel|Gone|other app|||1|\r\n"
                         "comment line\r\n"
                         "<P>|NoSuchForm|TLabel|Label1|ask, no|||1|\r\n"));
}

TEST(CleanUnusedTest, LeavesAFileOfOtherProgramsUntouched)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.ldb"));
    // The content mixes a LF line end with a last line that has none, so any rewrite would change
    // the bytes.
    const QByteArray bytes("<OTHER>|F|TLabel|L|x|||1|\nno line end");
    writeAll(file, bytes);
    int asked = 0;
    EXPECT_EQ(CleanUnused(file, QStringLiteral("<P>"), {}, [&](const QString&) { return ++asked, true; }), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(readAll(file), bytes);
    // A missing file gives 0 when called with the default asking argument.
    EXPECT_EQ(CleanUnused(dir.filePath(QStringLiteral("missing.ldb")), QStringLiteral("<P>")), 0);
}

} // namespace
