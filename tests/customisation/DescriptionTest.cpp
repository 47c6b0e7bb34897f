/*
 * Tests BuildFromDescription, which turns "name = value" lines into customisation file bytes, and
 * the limits of TCustomFileWriter. The first test loads the built bytes with LoadCustomData and
 * checks that each line reached its field or entry. The second checks that each mistake is
 * reported with its line number. The last checks that texts the format cannot hold are refused and
 * that too many entries make Build return empty and Save fail.
 */
#include "customisation/CustomFileFormat.h"
#include "customisation/LumCustom.h"
#include "tests/customisation/CustomTestSupport.h"

#include <gtest/gtest.h>

using customfile::BuildFromDescription;

namespace {

TEST(CustomFileDescription, NamesKindsAndFilesMakeTheEntries)
{
    customtest::ProgramFolder folder;
    folder.WritePicture("pics/small.jpg", Qt::red);
    folder.WritePicture("pics/logo.bmp", Qt::blue, "BMP");
    folder.Write("pics/icon.bin", "ICON");
    QString error;
    // Names are accepted as identifiers, numbers or spaced display names, and a value is read as
    // text, a colour or a file path by the named entry's kind. A "file:" or "text:" prefix forces
    // the kind, and everything after "text:", including a further "=", is the value. Comment lines
    // and blank lines are skipped.
    const auto bytes = BuildFromDescription("  # comment\n\n"
                                            "cvnCompanyName = Tool Test\n"
                                            "0 = Second Name\n"
                                            "Color Background = 255\n"
                                            "Small Background = pics/small.jpg\n"
                                            "CompanyLogo = pics/logo.bmp\n"
                                            "22 = pics/icon.bin\n"
                                            "19 = file:pics/icon.bin\n"
                                            "cnvTrashMain = text:a = b\n",
                                            folder.Path(), &error);
    ASSERT_TRUE(bytes) << error.toStdString();

    TLumCustom custom;
    // Points at a folder holding no Images replacements, so the pictures can only come from the
    // built bytes.
    custom.fAppPath = folder.Path() + "elsewhere/";
    custom.LoadCustomData(*bytes, false);
    // One entry for each of the eight lines that are not comments or blank.
    ASSERT_EQ(custom.fCountOfFiles, 8);
    // Company name and code 0 are the same entry, and the later line wins.
    EXPECT_EQ(custom.fCompanyName, "Second Name");
    EXPECT_EQ(custom.VideoCenter()->m_colorBackground, 255);
    EXPECT_TRUE(customtest::MostlyColor(custom.Images()->JPGSmallBackground(), Qt::red));
    EXPECT_TRUE(customtest::MostlyColor(custom.Images()->BMPCompanyLogo().Picture, Qt::blue));
    QByteArray data;
    ASSERT_TRUE(custom.GetData(cvnBMPBlinkCam, &data));
    EXPECT_EQ(data, "ICON");
    // Code 19 is reserved but accepted here because of its file: prefix.
    ASSERT_TRUE(custom.GetData(TCustomVarName(19), &data));
    EXPECT_EQ(data, "ICON");
    ASSERT_TRUE(custom.GetData(cnvTrashMain, &data));
    // A text: value is stored enciphered, like any text.
    EXPECT_EQ(customfile::DecipherText(QString::fromLatin1(data)), "a = b");
}

TEST(CustomFileDescription, MistakesNameTheirLine)
{
    customtest::ProgramFolder folder;
    folder.Write("notapicture.jpg", "text");
    const std::pair<const char*, const char*> cases[] = {
        {"Name Corvane", "line 1: expected name = value"},
        {"\nNoSuchValue = 1", "line 2: unknown value name"},
        {"Color Title begin = blue", "line 1: not a colour"},
        {"Color Title begin = $1FFFFFFFF", "line 1: not a colour"},
        {"Name = \u4e2d\u6587", "line 1: text holds characters outside"},
        {"Small Background = missing.jpg", "line 1: cannot read"},
        {"Small Background = notapicture.jpg", "line 1: notapicture.jpg is not a JPEG picture"},
        {"19 = something", "line 1: reserved code 19 needs file: or text:"},
        {"256 = text:x", "line 1: unknown value name"},
    };
    for (const auto& [description, message] : cases) {
        SCOPED_TRACE(description);
        QString error;
        EXPECT_FALSE(BuildFromDescription(QString::fromUtf8(description), folder.Path(), &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(message))) << error.toStdString();
    }
}

TEST(CustomFileWriter, RefusesWhatTheFormatCannotHold)
{
    customfile::TCustomFileWriter w;
    // NUL and characters outside Latin-1 are refused, while ÿ and control characters above NUL are
    // kept.
    EXPECT_FALSE(w.AddText(cvnCompanyName, QString(QChar(0))));
    EXPECT_FALSE(w.AddText(cvnCompanyName, QStringLiteral("\u20ac")));
    EXPECT_TRUE(w.AddText(cvnCompanyName, QStringLiteral("\u00ff\u0001")));
    // Together with the accepted text, this makes 32768 entries, one more than the 16-bit count
    // can hold, so Build returns an empty result.
    for (int i = 0; i < 32767; ++i)
        w.AddData(cvnCommonFolder, QByteArray());
    EXPECT_TRUE(w.Build().isEmpty());
    QString error;
    customtest::ProgramFolder folder;
    // Save fails for the same reason and explains why through error.
    EXPECT_FALSE(w.Save(folder.File("x.dat"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
