// The language files shipped with the program, as installed beside it.
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/Component.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QStringList keys(const TLdbText& text)
{
    QStringList out;
    for (const QString& line : text.Lines) {
        const std::optional<TLdbEntry> e = ParseLine(line);
        if (e)
            out << EntryKey(e->ProgramIdent, e->FormID, e->Class, e->ID);
    }
    return out;
}

TEST(ShippedLanguagesTest, BothFilesNameTheSameComponentsOfTheWindow)
{
    TLdbText english, german;
    ASSERT_TRUE(ReadLdbFile(GetLanguageFolder() + QStringLiteral("english.ldb"), english));
    ASSERT_TRUE(ReadLdbFile(GetLanguageFolder() + QStringLiteral("german.ldb"), german));
    EXPECT_EQ(english.Encoding, TLdbEncoding::Ansi);
    EXPECT_EQ(german.Encoding, TLdbEncoding::Ansi);
    EXPECT_EQ(keys(english), keys(german));

    TVodiDivovavezoForm window;
    for (const QString& line : english.Lines) {
        const std::optional<TLdbEntry> e = ParseLine(line);
        ASSERT_TRUE(e) << qPrintable(line);
        EXPECT_EQ(e->ProgramIdent, QStringLiteral("<FOCIMO>"));
        EXPECT_EQ(e->FormID, QStringLiteral("VodiDivovavezoForm"));
        const QObject* c = vcl::FindComponent(&window, e->ID);
        ASSERT_NE(c, nullptr) << qPrintable(e->ID);
        EXPECT_EQ(vcl::ClassName(c), e->Class);
        if (e->Class == u"TLabel") { // the English file holds the built-in texts
            EXPECT_EQ(e->Caption, static_cast<const QLabel*>(c)->text());
        }
    }

    QFile raw(GetLanguageFolder() + QStringLiteral("german.ldb"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("|Chipgr\xF6\xDF"
                               "e|"))
        << "Windows-1252 bytes";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), german.Lines.size());
}

} // namespace
