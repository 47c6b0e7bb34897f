// The language files shipped with the program, as installed beside it, and
// how the calculator window lays the user's files and a customisation's
// program name over them.
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/CustomFileFormat.h"
#include "customisation/LumCustom.h"
#include "planner/window/PlannerForm.h"
#include "platform/registry/RegistryStore.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"
#include "translation/MyVars.h"
#include "utilities/ConfigConstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

    // The calculator and the camera plan window.
    TVodiDivovavezoForm calculator;
    TPlannerForm plan;
    for (const QString& line : english.Lines) {
        const std::optional<TLdbEntry> e = ParseLine(line);
        ASSERT_TRUE(e) << qPrintable(line);
        EXPECT_EQ(e->ProgramIdent, QStringLiteral("<FOCIMO>"));
        ASSERT_TRUE(e->FormID == u"VodiDivovavezoForm" || e->FormID == u"PlannerForm") << qPrintable(line);
        const bool isPlan = e->FormID == u"PlannerForm";
        QWidget* window = isPlan ? static_cast<QWidget*>(&plan) : &calculator;
        TLumCustom* custom = isPlan ? plan.LumCustom1 : calculator.LumCustom1;
        const QObject* c = vcl::FindComponent(window, e->ID);
        ASSERT_NE(c, nullptr) << qPrintable(e->ID);
        EXPECT_EQ(vcl::ClassName(c), e->Class);
        // The English file holds the built-in texts.
        if (e->Class == u"TLabel") {
            EXPECT_EQ(custom->FillPlaceHolder(e->Caption), static_cast<const QLabel*>(c)->text());
        }
        if (isPlan && e->Class == u"TMyVars") {
            EXPECT_EQ(e->Items, plan.MyVars1->Strings());
        }
    }
    // The program's name is written as its placeholder, so that a
    // customisation's name takes its place.
    for (const QString& line : english.Lines + german.Lines) {
        const std::optional<TLdbEntry> e = ParseLine(line);
        ASSERT_TRUE(e);
        EXPECT_FALSE(
            (e->Caption + e->Hint + e->Items.join(u';')).contains(QStringLiteral("Focimo"), Qt::CaseInsensitive))
            << qPrintable(line);
    }
    EXPECT_TRUE(english.Lines.first().contains(QStringLiteral("|LabelTitle|<PROGRAMNAME>|")));

    QFile raw(GetLanguageFolder() + QStringLiteral("german.ldb"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("|&Chipgr\xF6\xDF"
                               "e|"))
        << "Windows-1252 bytes";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), german.Lines.size());
}

class WindowLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetLanguageFile(QString()));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir(GetUserFolder()).removeRecursively();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static std::unique_ptr<TVodiDivovavezoForm> shown(const std::function<void(TVodiDivovavezoForm&)>& before = {})
    {
        auto form = std::make_unique<TVodiDivovavezoForm>();
        if (before)
            before(*form);
        form->show();
        QApplication::processEvents();
        return form;
    }
};

// A translator's few rows, in the user's language.ldb or in a file of the
// user's own language folder, change what they name; the rest of the German
// window stays German.
TEST_F(WindowLanguage, AUsersPartialFileKeepsTheRestOfTheLanguage)
{
    const QByteArray rows = "<FOCIMO>|VodiDivovavezoForm|TLabel|LabelChipsize|Sensor|||1|\r\n";
    for (const QString& partial :
         {GetUserFolder() + QStringLiteral("language.ldb"), GetUserLanguageFolder() + QStringLiteral("german.ldb")}) {
        write(partial, rows);
        auto form = shown();
        EXPECT_EQ(form->LabelChipsize->text(), QStringLiteral("Sensor")) << qPrintable(partial);
        EXPECT_EQ(form->LabelWidth->text(), QStringLiteral("Szenen&breite")) << qPrintable(partial);
        EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("Objektiv")) << qPrintable(partial);
        EXPECT_EQ(form->StatusBar1->PanelText(0), QString::fromUtf8(" Angaben ohne Gewähr")) << qPrintable(partial);
        QFile::remove(partial);
    }
}

// The program's name in the title comes from the customisation: this
// program's own without one, the OEM's with one; the title bar follows.
TEST_F(WindowLanguage, ACustomisationsProgramNameReachesTheTitle)
{
    {
        // One window at a time: a language reaches the first of a kind.
        auto plain = shown();
        EXPECT_EQ(plain->LabelTitle->text(), QStringLiteral("Focimo"));
        EXPECT_EQ(plain->windowTitle(), QStringLiteral("Focimo"));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    customfile::TCustomFileWriter writer;
    ASSERT_TRUE(writer.AddText(cvnProgramName, QStringLiteral("Vista Hybrid")));
    const QString custom = dir.filePath(QString::fromLatin1(customfile::FileName));
    ASSERT_TRUE(writer.Save(custom));
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        auto branded = shown([&](TVodiDivovavezoForm& f) { ASSERT_TRUE(f.LumCustom1->LoadCustomFile(custom, false)); });
        EXPECT_EQ(branded->LabelTitle->text(), QStringLiteral("Vista Hybrid")) << qPrintable(locale.name());
        EXPECT_EQ(branded->windowTitle(), QStringLiteral("Vista Hybrid")) << qPrintable(locale.name());
    }
}

} // namespace
