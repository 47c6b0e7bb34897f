/*
 * Checks TMyVars: GetVar gives the string at an index, or the alternative when there is none, with
 * \n and \N turned into CRLF while line breaks are on; saving writes one CRLF line per string,
 * code-page bytes where they fit, and files load back whole.
 */
#include "translation/MyVars.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MyVarsTest, GetVarGivesTheTextOrTheAlternative)
{
    TMyVars vars;
    EXPECT_TRUE(vars.LineBreaks());
    vars.SetStrings({QStringLiteral("Line\\nnext\\Nlast"), QStringLiteral("plain")});
    EXPECT_EQ(vars.GetVar(0, QStringLiteral("alt")), QStringLiteral("Line\r\nnext\r\nlast"));
    EXPECT_EQ(vars.GetVar(1, QStringLiteral("alt")), QStringLiteral("plain"));
    EXPECT_EQ(vars.GetVar(2, QStringLiteral("alt")), QStringLiteral("alt"));
    // A negative index takes the alternative, whose \n is turned into CRLF as well.
    EXPECT_EQ(vars.GetVar(-1, QStringLiteral("a\\nb")), QStringLiteral("a\r\nb"));
    vars.SetLineBreaks(false);
    EXPECT_EQ(vars.GetVar(0, {}), QStringLiteral("Line\\nnext\\Nlast"));
}

TEST(MyVarsTest, FilesRoundTripWithoutLosingText)
{
    QTemporaryDir dir;
    TMyVars vars;
    EXPECT_FALSE(vars.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))));

    const QString ansiFile = dir.filePath(QStringLiteral("ansi.txt"));
    vars.SetStrings({QStringLiteral("Angaben ohne Gew\u00E4hr"), QString(), QStringLiteral("x")});
    ASSERT_TRUE(vars.SaveToFile(ansiFile));
    QFile f(ansiFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The empty string still gets its own CRLF, and ä is the single byte E4.
    EXPECT_EQ(f.readAll(), QByteArray("Angaben ohne Gew\xE4hr\r\n\r\nx\r\n"));

    const QStringList wide = {QStringLiteral("\u4E2D\u6587"), QStringLiteral("\u20AC")};
    vars.SetStrings(wide);
    const QString wideFile = dir.filePath(QStringLiteral("wide.txt"));
    ASSERT_TRUE(vars.SaveToFile(wideFile));
    TMyVars back;
    ASSERT_TRUE(back.LoadFromFile(wideFile));
    EXPECT_EQ(back.Strings(), wide);
    ASSERT_TRUE(back.LoadFromFile(ansiFile));
    // Loading replaces the two wide strings rather than adding to them.
    EXPECT_EQ(back.Count(), 3);

    // A folder that doesn't exist makes the save fail; it isn't created.
    EXPECT_FALSE(vars.SaveToFile(dir.filePath(QStringLiteral("no/folder/x.txt"))));
}

} // namespace
