// Choosing the language file: stored choice, locale default, folder scans.
#include "tests/translation/FixtureForm.h"

#include "platform/registry/RegistryStore.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"
#include "translation/LumTranslator.h"
#include "utilities/ConfigConstants.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts with no stored Language value and a fresh form whose translator uses the
// program ident "<P>", the same ident that makeFile writes at the start of each line. TearDown
// puts the locale back to en_US and deletes the user folder, so a locale, stored choice or user
// file from one test never decides the next.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing comes first, so a choice stored by an earlier test or run cannot decide
        // GetLanguageFile here.
        clearStored();
        form = std::make_unique<TFixtureForm>();
        translator = std::make_unique<TLumTranslator>(form.get());
        translator->SetProgramIdent(QStringLiteral("<P>"));
    }
    void TearDown() override
    {
        // Several tests switch to German or French, and DefaultLanguageFileName follows the
        // default locale, so the locale must be reset for the following tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clearStored();
        // This removes the user language files and language.ldb made by makeUserFile and by the
        // layering test, which would otherwise come first in later look-ups.
        QDir(GetUserFolder()).removeRecursively();
    }

    static void clearStored()
    {
        // The key is opened without creating it: if it is absent there is nothing to delete, and
        // no empty key is left behind.
        if (auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, false, registry::Key::Access::Write))
            key->DeleteValue(QStringLiteral("Language"));
    }
    static QString stored()
    {
        auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, false);
        // A missing key and a missing value both read as an empty string, so a test can compare
        // against QString() in either case.
        return key ? key->ReadString(QStringLiteral("Language")).value_or(QString()) : QString();
    }

    // This writes the value directly, without SetLanguageFile, so a test can store what
    // SetLanguageFile would not, such as a full path from another installation. The key is created
    // if it does not exist.
    static void storeRaw(const QString& value)
    {
        auto key = registry::Key::Open(HKEY_CURRENT_USER, cfgKeyMultiScreen, true, registry::Key::Access::Write);
        ASSERT_TRUE(key && key->WriteString(QStringLiteral("Language"), value));
    }

    // The same in the user's own language folder.
    QString makeUserFile(const QString& name, const QString& caption)
    {
        EXPECT_TRUE(QDir().mkpath(GetUserLanguageFolder()));
        return makeFile(name, caption, GetUserLanguageFolder());
    }

    // A language file whose only entry names Label1 with the given caption.
    QString makeFile(const QString& name, const QString& caption, const QString& folder = QString())
    {
        const QString path = folder.isEmpty() ? dir.filePath(name) : folder + name;
        TLdbText text;
        text.Lines = {QStringLiteral("<P>|FixtureForm|TLabel|Label1|%1|||1|").arg(caption)};
        EXPECT_TRUE(WriteLdbFile(path, text));
        return path;
    }

    QTemporaryDir dir;
    // translator is declared after form, so it is destroyed first and never outlives the form it
    // was given.
    std::unique_ptr<TFixtureForm> form;
    std::unique_ptr<TLumTranslator> translator;
};

TEST_F(SelectionTest, FoldersEndWithADelimiter)
{
    EXPECT_TRUE(GetProgramFolder().endsWith(u'/'));
    EXPECT_EQ(GetLanguageFolder(), GetProgramFolder() + QStringLiteral("Languages/"));
}

TEST_F(SelectionTest, DefaultFileFollowsTheLocaleAndIsStored)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The German locale maps to german.ldb, and GetLanguageFile then stores that name, not the
    // full path.
    EXPECT_EQ(DefaultLanguageFileName(), QStringLiteral("german.ldb"));
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("german.ldb"));
    EXPECT_EQ(stored(), QStringLiteral("german.ldb")) << "the name, not the path";

    // Without this, the German choice just stored would win over the French locale in the next
    // look-up.
    clearStored();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // French maps to english.ldb in DefaultLanguageFileName, while AutoLanguageDir below finds
    // french.ldb. The two functions pick differently.
    EXPECT_EQ(DefaultLanguageFileName(), QStringLiteral("english.ldb"));
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("english.ldb"));
}

TEST_F(SelectionTest, DefaultFileIsFoundInAnyLetterCase)
{
    const QString folder = dir.path() + u'/';
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DefaultLanguageFile(folder), QString()) << "empty folder";
    // A folder whose name matches the locale file in another letter case is skipped; only files
    // count.
    QDir(dir.path()).mkdir(QStringLiteral("GERMAN.ldb")); // a folder is no file;
    makeFile(QStringLiteral("German.LDB"), QStringLiteral("Deutsch"));
    makeFile(QStringLiteral("english.ldb"), QStringLiteral("English"));
    EXPECT_EQ(DefaultLanguageFile(folder), folder + QStringLiteral("German.LDB"));
    makeFile(QStringLiteral("german.ldb"), QStringLiteral("Deutsch"));
    // Once both German.LDB and german.ldb exist, the exact lower-case spelling is preferred over
    // the case-insensitive match.
    EXPECT_EQ(DefaultLanguageFile(folder), folder + QStringLiteral("german.ldb")) << "the exact spelling first";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DefaultLanguageFile(folder), folder + QStringLiteral("english.ldb"));
}

TEST_F(SelectionTest, StoredChoiceWinsWhileALanguageFolderHasIt)
{
    const QString mine = makeUserFile(QStringLiteral("mine.ldb"), QStringLiteral("x"));
    ASSERT_TRUE(SetLanguageFile(mine));
    EXPECT_EQ(stored(), QStringLiteral("mine.ldb"));
    EXPECT_EQ(GetLanguageFile(), mine);

    QFile::remove(mine);
    // After the chosen file disappears, the look-up falls back to the locale default (English
    // here) and overwrites the stale stored name.
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("english.ldb"));
    EXPECT_EQ(stored(), QStringLiteral("english.ldb")) << "the stale choice is overwritten";
}

// The user's own folder comes before the shipped one, for the stored choice
// and for the locale's default alike.
TEST_F(SelectionTest, TheUsersLanguageFolderComesFirst)
{
    EXPECT_EQ(LanguageFolders(), (QStringList{GetUserLanguageFolder(), GetLanguageFolder()}));
    EXPECT_EQ(GetUserLanguageFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/focimo/user/Languages/"));
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("english.ldb"));
    const QString mine = makeUserFile(QStringLiteral("English.ldb"), QStringLiteral("mine"));
    // The user's English.ldb is matched without regard to case and wins over the shipped
    // english.ldb.
    EXPECT_EQ(GetLanguageFile(), mine);
    EXPECT_EQ(FindLanguageFile(QStringLiteral("english.ldb")), mine);
    EXPECT_EQ(FindLanguageFile(QStringLiteral("german.ldb")), GetLanguageFolder() + QStringLiteral("german.ldb"));
    // An empty or blank name, a path that climbs out of the folder, and an unknown name each give
    // an empty result.
    for (const char* name : {"", " ", "..", "../Languages/german.ldb", "none.ldb"})
        EXPECT_EQ(FindLanguageFile(QString::fromLatin1(name)), QString()) << name;
}

// What an earlier version saved in $XDG_DATA_HOME/focimo, the folder an
// installation into ~/.local writes its languages to, is copied into the
// user's folder on the first look-up: the user's files, not the package's,
// and none of them removed or overwritten.
TEST_F(SelectionTest, FilesSavedInTheFormerFolderAreCopiedIntoTheUsersFolder)
{
    const QString former = GetFormerUserFolder();
    const auto cleanUp = qScopeGuard([&] { QDir(former).removeRecursively(); });
    ASSERT_TRUE(QDir().mkpath(former + QStringLiteral("Languages")));
    // If both folders were the same, copying would write each file onto itself and the test would
    // prove nothing.
    ASSERT_NE(QDir::cleanPath(former), QDir::cleanPath(GetUserFolder()));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    // A file identical to the shipped one counts as installed by the package, so it is not copied.
    const QByteArray shippedEnglish = bytesOf(GetLanguageFolder() + QStringLiteral("english.ldb"));
    const QByteArray saved = "<P>|FixtureForm|TLabel|Label1|Meins|||1|\r\n";
    const struct {
        const char* name; // below the former folder
        QByteArray bytes;
        bool copied;
    } files[] = {
        {"Languages/german.ldb", saved, true}, // saved by the translator
        {"Languages/english.ldb", shippedEnglish, false}, // what the package installed there
        {"Languages/Klingon.LDB", "<P>|FixtureForm|TLabel|Label1|Qapla'|||1|\r\n", true},
        {"Languages/notes.txt", "no language file", false},
        {"language.ldb", saved, true},
    };
    for (const auto& f : files)
        put(former + QLatin1String(f.name), f.bytes);
    // The user's own German over the shipped one, from the user's folder.
    EXPECT_EQ(FindLanguageFile(QStringLiteral("german.ldb")), GetUserLanguageFolder() + QStringLiteral("german.ldb"));
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(bytesOf(former + QLatin1String(f.name)), f.bytes) << "the former file stays as it was";
        EXPECT_EQ(QFileInfo::exists(GetUserFolder() + QLatin1String(f.name)), f.copied);
        if (f.copied) {
            EXPECT_EQ(bytesOf(GetUserFolder() + QLatin1String(f.name)), f.bytes);
        }
    }
    // language.ldb at the top of the former folder is copied too and becomes the last layer in
    // StartLanguageFiles.
    EXPECT_EQ(StartLanguageFiles().last(), GetUserFolder() + QStringLiteral("language.ldb"));

    // Once the user's folder is there, it is the user's: what the former
    // folder holds later, or what the user removed since, is not copied again.
    ASSERT_TRUE(QFile::remove(GetUserFolder() + QStringLiteral("Languages/Klingon.LDB")));
    put(former + QStringLiteral("Languages/french.ldb"), saved);
    put(GetUserFolder() + QStringLiteral("Languages/german.ldb"), "newer");
    // Klingon.LDB was copied once and then removed by the user; it is not brought back. french.ldb
    // appeared later in the former folder and is not copied either.
    EXPECT_EQ(FindLanguageFile(QStringLiteral("klingon.ldb")), QString());
    EXPECT_EQ(FindLanguageFile(QStringLiteral("french.ldb")), QString());
    // The newer user file is left alone even though the former folder still holds the older
    // german.ldb.
    EXPECT_EQ(bytesOf(GetUserFolder() + QStringLiteral("Languages/german.ldb")), "newer");
}

// A full path stored by an earlier version, or by another installation that
// shares the settings, counts by its file name only: that installation's
// file is never applied here.
TEST_F(SelectionTest, AStoredPathIsReadAsTheNameOfALanguage)
{
    const QString elsewhere = dir.filePath(QStringLiteral("german.ldb"));
    makeFile(QStringLiteral("german.ldb"), QStringLiteral("from another installation"));
    storeRaw(elsewhere);
    // Only the file name german.ldb of the stored path is used, so the shipped German is returned,
    // not the file at the stored path.
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("german.ldb"));
    EXPECT_EQ(stored(), elsewhere) << "a choice that was read is not rewritten";

    storeRaw(dir.filePath(QStringLiteral("mine.ldb")));
    makeFile(QStringLiteral("mine.ldb"), QStringLiteral("not in a language folder"));
    // mine.ldb exists only outside the language folders, so the choice is unusable; the default
    // English is taken and stored over it.
    EXPECT_EQ(GetLanguageFile(), GetLanguageFolder() + QStringLiteral("english.ldb"));
    EXPECT_EQ(stored(), QStringLiteral("english.ldb"));
}

// The files a window applies, each over the ones before: the chosen
// language as shipped, the user's file of that language, then language.ldb.
TEST_F(SelectionTest, StartLanguageFilesLayerTheUsersFilesOverTheShippedOnes)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With no user files, the only layer is the shipped file for the locale.
    EXPECT_EQ(StartLanguageFiles(), QStringList{GetLanguageFolder() + QStringLiteral("german.ldb")});
    const QString mine = makeUserFile(QStringLiteral("german.ldb"), QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(GetUserFolder()));
    const QString override = GetUserFolder() + QStringLiteral("language.ldb");
    QFile f(override);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The order is the shipped German, then the user's German, then language.ldb; each later file
    // is applied over the earlier ones.
    EXPECT_EQ(StartLanguageFiles(), (QStringList{GetLanguageFolder() + QStringLiteral("german.ldb"), mine, override}));
}

TEST_F(SelectionTest, AutoLanguagePicksByLocale)
{
    const QString de = makeFile(QStringLiteral("de.ldb"), QStringLiteral("Deutsch"));
    const QString en = makeFile(QStringLiteral("en.ldb"), QStringLiteral("English"));
    // Under en_US the second file is picked and applied at once, which Label1 shows.
    EXPECT_EQ(translator->AutoLanguage(de, en), en);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("English"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    EXPECT_EQ(translator->AutoLanguage(de, en), de);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Deutsch"));
    // Under a German locale the first file is wanted; since it is missing, the result is empty and
    // the English file is not used instead.
    EXPECT_EQ(translator->AutoLanguage(dir.filePath(QStringLiteral("none.ldb")), en), QString());
}

TEST_F(SelectionTest, AutoLanguageDirFindsTheLocaleFileInAnyLetterCase)
{
    makeFile(QStringLiteral("German.LDB"), QStringLiteral("Deutsch"));
    makeFile(QStringLiteral("danish.ldb"), QStringLiteral("Dansk"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    // Swiss German still resolves to the German file, matched in any letter case.
    EXPECT_EQ(translator->AutoLanguageDir(dir.path()), dir.path() + QStringLiteral("/German.LDB"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Deutsch"));

    // A French system is known by its country's name.
    makeFile(QStringLiteral("french.ldb"), QStringLiteral("Français"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(translator->AutoLanguageDir(dir.path()), dir.path() + QStringLiteral("/french.ldb"));
    EXPECT_EQ(form->Label1->text(), QString::fromUtf8("Français"));

    // The label is set to a known text so that any file being applied would show.
    form->Label1->setText(QStringLiteral("orig"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A trailing slash on the folder is accepted. With no english.ldb present, nothing is returned
    // and the label keeps "orig".
    EXPECT_EQ(translator->AutoLanguageDir(dir.path() + u'/'), QString()) << "no english.ldb there";
    EXPECT_EQ(form->Label1->text(), QStringLiteral("orig"));
}

TEST_F(SelectionTest, FillLanguageComboListsAndSelects)
{
    TComboBox combo;
    translator->FillLanguageCombo(&combo, dir.path(), QString(), false);
    // An empty folder gives no items and leaves the combo disabled.
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.isEnabled());

    makeFile(QStringLiteral("German.LDB"), QStringLiteral("Deutsch"));
    makeFile(QStringLiteral("english.ldb"), QStringLiteral("English"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.ldb"));
    // The current entry is matched by file name alone, without regard to case, and the path part
    // is ignored.
    translator->FillLanguageCombo(&combo, dir.path(), QStringLiteral("/elsewhere/GERMAN.ldb"), false);
    QStringList items = combo.Items();
    // The items are sorted first because the test does not rely on the order in which the folder
    // is listed.
    items.sort();
    EXPECT_EQ(items, (QStringList{"German", "english"})) << "names as listed, without .ldb; no folders";
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.currentText(), QStringLiteral("German"));

    translator->FillLanguageCombo(&combo, dir.path(), QStringLiteral("french.ldb"), false);
    // A current name that is not in the list selects the first entry.
    EXPECT_EQ(combo.currentIndex(), 0);

    translator->FillLanguageCombo(&combo, dir.path(), QString(), true);
    // With auto on, the file for the current locale is selected and applied to the form.
    EXPECT_EQ(combo.currentText(), QStringLiteral("english")) << "SetAuto chose the locale's file";
    EXPECT_EQ(form->Label1->text(), QStringLiteral("English"));
    // Passing no combo must still be handled; the test only requires that the call returns.
    translator->FillLanguageCombo(nullptr, dir.path(), QString(), true);
}

} // namespace
