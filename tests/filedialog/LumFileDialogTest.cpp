/*
 * Tests the file dialog, mostly its own window and once the desktop one. The fixture fills a fresh
 * temporary folder with files of known sizes and cases, a hidden file and a folder whose name
 * looks like a file. Some tests build a TLumFileDialogForm, set its members and show it. Others
 * set up a TLumFileDialog and register a WhenModalShown callback before calling Execute; that
 * callback works the window Execute shows and must close it so that Execute returns. The dialog
 * choice and the default locale are shared by all tests, so TearDown puts both back.
 */
#include "filedialog/LumFileDialog.h"
#include "filedialog/LumFileDialogForm.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ShellTreeView.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/VirtualStringTree.h"
#include "tests/support/QtHashCounter.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using testsupport::ChooseItem;
using testsupport::QtHashCounter;
using testsupport::TypeText;
using testsupport::WhenModalShown;

namespace {

// Fills the file with size bytes of 'x'. Only the size matters, since the list shows names and
// sizes.
void writeFile(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(size, 'x'));
}

// A folder of language files and others, made for each test.
class FileDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        // The sizes are chosen for the size texts: 1023 stays "1023 Bytes", and 1536 / 1024 gives
        // "1.50 KB".
        writeFile(path("a.ldb"), 1023);
        writeFile(path("b.ldb"), 1536);
        writeFile(path("c.txt"), 10);
        // 3 * 1048576 / 2 = 1572864 bytes, which shows as "1.50 MB". The upper-case extension
        // still matches the "*.ldb" filter in the tests below.
        writeFile(path("Notes.LDB"), 3 * 1048576 / 2);
        // A hidden file that matches "*.ldb". It never appears in the expected rows.
        writeFile(path(".hidden.ldb"), 5);
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub.ldb"))); // a folder, never listed
        // The only file inside sub.ldb, so listing that folder gives exactly one row.
        writeFile(path("sub.ldb/inner.ldb"), 1);
        // The choice is static and outlives this object. It is set here so that Execute shows the
        // own window, and reset in TearDown.
        TLumFileDialog::SetChoice(TFileDialogChoice::OwnWindow);
    }

    void TearDown() override
    {
        TLumFileDialog::SetChoice(TFileDialogChoice::Automatic);
        // GermanSystemsGetGermanCaptions changes the default locale. Later tests expect English
        // captions again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    QString path(const QString& name) const { return folder + u'/' + name; }

    static TLumFileDialogForm* form(QWidget* window)
    {
        // If Execute showed some other kind of window, the cast gives null. EXPECT_NE does not
        // stop the test, so callers check for null before use.
        auto* f = qobject_cast<TLumFileDialogForm*>(window);
        EXPECT_NE(f, nullptr) << "the own window is up";
        return f;
    }

    // The list as the user reads it: name and size of each row.
    static QStringList rows(const TLumFileDialogForm* f)
    {
        QStringList out;
        for (int i = 0; i < f->VTFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f->VTFiles->topLevelItem(i);
            out.append(item->text(0) + u'|' + item->text(1));
        }
        // The rows are sorted, so comparisons do not depend on how the list orders them. For
        // example, "Notes.LDB" sorts before "a.ldb" because upper case comes first.
        out.sort();
        return out;
    }

    static QTreeWidgetItem* row(const TLumFileDialogForm* f, const QString& name)
    {
        for (int i = 0; i < f->VTFiles->topLevelItemCount(); ++i) {
            // The name must match exactly, case included. The first match wins.
            if (f->VTFiles->topLevelItem(i)->text(0) == name)
                return f->VTFiles->topLevelItem(i);
        }
        // The failure is non-fatal. Callers get null and must check it.
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }

    static void clickRow(TLumFileDialogForm* f, const QString& name, Qt::KeyboardModifiers mods = {})
    {
        QTreeWidgetItem* item = row(f, name);
        if (!item)
            return;
        // visualItemRect is in viewport coordinates, which is why the click goes to the viewport
        // and not to the tree widget.
        const QRect r = f->VTFiles->visualItemRect(item);
        QTest::mouseClick(f->VTFiles->viewport(), Qt::LeftButton, mods, r.center());
    }

    static void retype(TLumFileDialogForm* f, const QString& text)
    {
        // Select all, then one Backspace, empties the field through the keyboard. TypeText then
        // types key by key, so the dialog reacts to each change as it would for a user.
        f->editFileName->selectAll();
        QTest::keyClick(f->editFileName, Qt::Key_Backspace);
        TypeText(f->editFileName, text);
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

TEST_F(FileDialogTest, FilterStringsBecomeTheFilterList)
{
    // One row per filter string, with what the window should make of it once shown.
    struct Case {
        const char* filter;
        int index;
        QStringList items;
        // FilterIndex counts from 1, and the combo box counts from 0. So the expected currentIndex
        // is selectedIndex - 1, and -1 when there are no items.
        int selectedIndex; // what the window makes of FilterIndex
        bool enabled;
        const char* mask;
    } const cases[] = {
        {"*.*", 0, {"*.*"}, 1, false, "*.*"},
        {"Language File (*.ldb)|*.ldb", 0, {"Language File (*.ldb)"}, 1, false, "*.ldb"},
        {"Language|*.ldb|Text|*.txt", 5, {"Language", "Text"}, 1, true, "*.ldb"},
        {"Language|*.ldb|Text|*.txt", 2, {"Language", "Text"}, 2, true, "*.txt"},
        {"Language|*.ldb|Text", 0, {"Language"}, 1, false, "*.ldb"},
        {"", 3, {}, 0, false, "*.*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        TLumFileDialogForm f;
        f.m_strFilter = QString::fromUtf8(c.filter);
        f.m_iFilterIndex = c.index;
        f.m_strInitalDir = folder;
        // show() is what reads the members set above. The expectations only hold after it.
        f.show();
        EXPECT_EQ(f.ComboBoxFilter->Items(), c.items);
        EXPECT_EQ(f.m_iFilterIndex, c.selectedIndex);
        EXPECT_EQ(f.ComboBoxFilter->currentIndex(), c.selectedIndex - 1);
        EXPECT_EQ(f.ComboBoxFilter->isEnabled(), c.enabled);
        EXPECT_EQ(f.m_strFileMask, c.mask);
        f.close();
    }
}

TEST_F(FileDialogTest, TheListShowsMatchingFilesWithSizeAndIcon)
{
    TLumFileDialog dialog;
    dialog.SetFilter(QStringLiteral("Language File (*.ldb)|*.ldb|Text|*.txt|Both|*.ldb;*.txt"));
    dialog.SetInitialDir(folder);
    dialog.SetTitle(QStringLiteral("Open a language"));
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        EXPECT_EQ(f->LabelTitle->Caption(), "Open a language");
        EXPECT_EQ(f->StatusBar1->PanelText(0), folder + u'/');
        // Hidden .hidden.ldb, c.txt and the folder sub.ldb are all absent. Notes.LDB is matched
        // despite its upper-case extension.
        EXPECT_EQ(rows(f), QStringList({"Notes.LDB|1.50 MB", "a.ldb|1023 Bytes", "b.ldb|1.50 KB"}));
        for (int i = 0; i < f->VTFiles->topLevelItemCount(); ++i) {
            const QVariant icon = f->VTFiles->topLevelItem(i)->data(0, Qt::DecorationRole);
            EXPECT_FALSE(icon.value<QIcon>().isNull()) << "every row has its icon";
        }
        // Three rows share one icon, so Notes.LDB and a.ldb count as one kind of file despite the
        // case of their extensions.
        EXPECT_EQ(f->ImageList1.size(), 1) << "one icon for the one kind of file";
        // The size column is right-aligned.
        EXPECT_EQ(f->VTFiles->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

        ASSERT_TRUE(ChooseItem(f->ComboBoxFilter, QStringLiteral("Text")));
        EXPECT_EQ(rows(f), QStringList({"c.txt|10 Bytes"}));
        {
            // A kind is looked up for every file listed: not through Qt's
            // hash, whose hash of a short text is dear on some machines.
            QtHashCounter hashes;
            ASSERT_TRUE(ChooseItem(f->ComboBoxFilter, QStringLiteral("Both")));
            // QtHashCounter counts calls of Qt's hash while it is in scope. Zero means relisting
            // with a second kind, .txt, found the kinds without that hash.
            EXPECT_EQ(hashes.count(), 0);
        }
        EXPECT_EQ(rows(f).size(), 4);
        // After "Both", the list holds the three .ldb files and c.txt. That makes two kinds, so
        // two icons.
        EXPECT_EQ(f->ImageList1.size(), 2);
        click(f->btnCancel);
    });
    EXPECT_FALSE(dialog.Execute());
    // FilterIndex was never set, so it keeps 0. Choosing filters in the window and then cancelling
    // leaves it there.
    EXPECT_EQ(dialog.FilterIndex(), 0) << "nothing changes on Cancel";
}

TEST_F(FileDialogTest, OpenNeedsAnExistingFileAndReturnsIt)
{
    TLumFileDialog dialog;
    dialog.SetFilter(QStringLiteral("Language|*.ldb|Text|*.txt"));
    dialog.SetInitialDir(folder);
    dialog.SetFileName(QStringLiteral("keep-me"));
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        EXPECT_EQ(f->btnOk->Caption(), "Open");
        EXPECT_EQ(f->windowTitle(), "Open");
        EXPECT_EQ(f->btnCancel->Caption(), "Cancel");
        EXPECT_EQ(f->editFileName->text(), "keep-me");
        // Open needs an existing file, and "keep-me" does not exist in the folder.
        EXPECT_FALSE(f->btnOk->isEnabled());
        retype(f, QStringLiteral("missing.ldb"));
        EXPECT_FALSE(f->btnOk->isEnabled()) << "no such file";
        retype(f, QStringLiteral("sub.ldb"));
        EXPECT_FALSE(f->btnOk->isEnabled()) << "a folder is not a file";
        ASSERT_TRUE(ChooseItem(f->ComboBoxFilter, QStringLiteral("Text")));
        // Clicking a row copies its name into the name field and so enables Open.
        clickRow(f, QStringLiteral("c.txt"));
        EXPECT_EQ(f->editFileName->text(), "c.txt");
        EXPECT_TRUE(f->btnOk->isEnabled());
        click(f->btnOk);
    });
    ASSERT_TRUE(dialog.Execute(dtOpen));
    EXPECT_EQ(dialog.FileName(), path("c.txt"));
    EXPECT_EQ(dialog.Files(), QStringList{path("c.txt")});
    // "Text" is the second filter. FilterIndex reports it counting from 1.
    EXPECT_EQ(dialog.FilterIndex(), 2);

    // Cancel on the next run empties Files and leaves the rest.
    WhenModalShown([&](QWidget* window) { click(form(window)->btnCancel); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(dialog.Files().isEmpty());
    // Cancel empties Files but keeps FileName from the previous run.
    EXPECT_EQ(dialog.FileName(), path("c.txt"));
}

TEST_F(FileDialogTest, ADoubleClickOpensTheFile)
{
    TLumFileDialog dialog;
    dialog.SetInitialDir(folder);
    dialog.SetFilter(QStringLiteral("*.ldb"));
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        QTreeWidgetItem* item = row(f, QStringLiteral("b.ldb"));
        ASSERT_NE(item, nullptr);
        const QPoint at = f->VTFiles->visualItemRect(item).center();
        // A first click, then the double click, on the same point. Execute below returns true even
        // though the callback never clicks Open.
        QTest::mouseClick(f->VTFiles->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->VTFiles->viewport(), Qt::LeftButton, {}, at);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), path("b.ldb"));
}

TEST_F(FileDialogTest, SaveTakesACleanedNameAndAddsTheDefaultExtension)
{
    struct Case {
        const char* typed;
        const char* saved;
    } const cases[] = {
        {"new", "new.ldb"},
        {"new.txt", "new.txt"},
        {"my:fi?le", "myfile.ldb"}, // reserved characters removed
        {"  \"quoted\" ", "quoted.ldb"},
        {"../../etc/passwd", "passwd.ldb"}, // only the name part counts
        {"..\\up\\win.ldb", "win.ldb"},
        {"a.ldb", "a.ldb"}, // an existing file may be overwritten
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TLumFileDialog dialog;
        dialog.SetFilter(QStringLiteral("Language File (*.ldb)|*.ldb"));
        dialog.SetDefaultExt(QStringLiteral(".ldb"));
        dialog.SetInitialDir(folder);
        WhenModalShown([&](QWidget* window) {
            TLumFileDialogForm* f = form(window);
            if (!f)
                return;
            EXPECT_EQ(f->btnOk->Caption(), "Save");
            // An empty name field keeps Save disabled until something is typed.
            EXPECT_FALSE(f->btnOk->isEnabled());
            TypeText(f->editFileName, QString::fromUtf8(c.typed));
            EXPECT_TRUE(f->btnOk->isEnabled());
            click(f->btnOk);
        });
        ASSERT_TRUE(dialog.Execute(dtSave));
        EXPECT_EQ(dialog.FileName(), path(QString::fromUtf8(c.saved)));
        EXPECT_EQ(dialog.DefaultExt(), "ldb") << "the leading dot is gone for good";
    }
}

TEST_F(FileDialogTest, SaveRefusesNamesThatAreNoFileName)
{
    TLumFileDialog dialog;
    dialog.SetInitialDir(folder);
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        // Each is refused. Empty or blank names, names made only of reserved characters or quote
        // marks, "." and "..", the existing folder sub.ldb, and "a/", whose last part is empty.
        for (const char* typed : {"", "   ", ":*?", ".", "..", "sub.ldb", "a/", "\"\""}) {
            retype(f, QString::fromUtf8(typed));
            EXPECT_FALSE(f->btnOk->isEnabled()) << typed;
        }
        retype(f, QStringLiteral("fine"));
        EXPECT_TRUE(f->btnOk->isEnabled());
        click(f->btnCancel);
    });
    // dtSavePicture applies the same name rules as dtSave.
    EXPECT_FALSE(dialog.Execute(dtSavePicture));
}

TEST_F(FileDialogTest, EnterInTheNameFieldConfirmsATakableName)
{
    TLumFileDialog dialog;
    dialog.SetDefaultExt(QStringLiteral(".ldb"));
    dialog.SetInitialDir(folder);
    bool stayedOpen = false;
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        retype(f, QStringLiteral("sub.ldb")); // a folder: no name to take
        QTest::keyClick(f->editFileName, Qt::Key_Return);
        // Return on a folder name must leave the window open. The visibility is checked before
        // typing again.
        stayedOpen = f->isVisible();
        retype(f, QStringLiteral("typed"));
        QTest::keyClick(f->editFileName, Qt::Key_Return);
        // Return on "typed" should close the window. Cancel here only keeps Execute from blocking
        // if it did not, and the ASSERT below then fails.
        if (f->isVisible())
            click(f->btnCancel); // Enter did nothing
    });
    ASSERT_TRUE(dialog.Execute(dtSave));
    EXPECT_TRUE(stayedOpen);
    // Accepting with Return also adds the default extension: "typed" becomes "typed.ldb".
    EXPECT_EQ(dialog.FileName(), path(QStringLiteral("typed.ldb")));
}

TEST_F(FileDialogTest, DefaultExtensionOnlyForSaveDialogs)
{
    struct Case {
        TLumFileDialogTyp type;
        const char* ext;
        const char* name;
        const char* result;
    } const cases[] = {
        {dtSave, ".ldb", "/x/new", "/x/new.ldb"},
        {dtSave, "ldb", "/x/new.txt", "/x/new.txt"},
        {dtSave, "ldb", "/x.y/new", "/x.y/new.ldb"},
        {dtSave, ".", "/x/new", "/x/new"},
        {dtSave, "", "/x/new", "/x/new"},
        {dtSavePicture, ".bmp", "/x/pic", "/x/pic.bmp"},
        {dtOpen, ".ldb", "/x/new", "/x/new"},
        {dtOpenPicture, ".bmp", "/x/pic", "/x/pic"},
    };
    for (const Case& c : cases) {
        TLumFileDialog dialog;
        dialog.SetDialogType(c.type);
        dialog.SetDefaultExt(QString::fromUtf8(c.ext));
        EXPECT_EQ(dialog.ApplyDefaultExt(QString::fromUtf8(c.name)), c.result) << c.type << " " << c.ext;
    }
}

TEST_F(FileDialogTest, MultipleSelectionReturnsEverySelectedFile)
{
    TLumFileDialog dialog;
    dialog.SetAllowMultiSelect(true);
    dialog.SetInitialDir(folder);
    dialog.SetFilter(QStringLiteral("All|*.*"));
    QStringList listOrder;
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        clickRow(f, QStringLiteral("a.ldb"));
        // Control-clicks add to the selection made by the first plain click.
        clickRow(f, QStringLiteral("c.txt"), Qt::ControlModifier);
        clickRow(f, QStringLiteral("Notes.LDB"), Qt::ControlModifier);
        EXPECT_EQ(f->VTFiles->selectedItems().size(), 3);
        // The name field shows the name of the row clicked last.
        EXPECT_EQ(f->editFileName->text(), "Notes.LDB");
        // The expected order is the list's order from top to bottom, not the order of the clicks.
        for (int i = 0; i < f->VTFiles->topLevelItemCount(); ++i) {
            if (f->VTFiles->topLevelItem(i)->isSelected())
                listOrder.append(path(f->VTFiles->topLevelItem(i)->text(0)));
        }
        click(f->btnOk);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), listOrder) << "in the order of the list";
    EXPECT_EQ(dialog.Files().size(), 3);
    // FileName is the full path of Notes.LDB, the name the field showed when OK was clicked.
    EXPECT_EQ(dialog.FileName(), path("Notes.LDB"));
}

TEST_F(FileDialogTest, TypingClearsTheSelectionAndATypedNameIsTheChoice)
{
    TLumFileDialog dialog;
    dialog.SetAllowMultiSelect(true);
    dialog.SetInitialDir(folder);
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        clickRow(f, QStringLiteral("a.ldb"));
        EXPECT_EQ(f->VTFiles->selectedItems().size(), 1);
        // Typing in the name field drops the list's selection. After that, only the typed name is
        // chosen.
        retype(f, QStringLiteral("b.ldb"));
        EXPECT_TRUE(f->VTFiles->selectedItems().isEmpty());
        click(f->btnOk);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Files(), QStringList{path("b.ldb")});
}

TEST_F(FileDialogTest, GermanSystemsGetGermanCaptions)
{
    // Swiss German still gets German captions, so the language decides and not the country.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    for (bool save : {false, true}) {
        TLumFileDialogForm f;
        f.m_bSaveMode = save;
        f.m_strInitalDir = folder;
        f.show();
        EXPECT_EQ(f.btnOk->Caption(), save ? "Speichern" : "\u00D6ffnen");
        // The window title is always the same text as the OK button.
        EXPECT_EQ(f.windowTitle(), f.btnOk->Caption());
        EXPECT_EQ(f.btnCancel->Caption(), "Abbrechen");
        f.close();
    }
    // A language with no captions of its own falls back to English.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TLumFileDialogForm f;
    f.m_strInitalDir = folder;
    f.show();
    EXPECT_EQ(f.btnOk->Caption(), "Open");
}

TEST_F(FileDialogTest, AStartFolderThatIsNoFolderFallsBackToTheNearestOne)
{
    struct Case {
        QString initial;
        QString shown;
    } const cases[] = {
        {path("a.ldb"), folder}, // a file: its folder
        {path("gone/deeper"), folder}, // missing: the nearest that exists
        {path("sub.ldb"), path("sub.ldb")},
        {QString(), QDir::rootPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial.toStdString());
        TLumFileDialogForm f;
        f.m_strInitalDir = c.initial;
        f.show();
        // Both sides are made canonical, so that a temporary folder reached through a symbolic
        // link still compares equal.
        EXPECT_EQ(QDir(f.SelectedFolder()).canonicalPath(), QDir(c.shown).canonicalPath());
        // The tree's selected folder and the form's selected folder agree.
        EXPECT_EQ(f.ShellTreeView1->SelectedPath(), f.SelectedFolder());
        EXPECT_TRUE(f.FolderError().isEmpty());
        f.close();
    }
}

TEST_F(FileDialogTest, AFolderThatVanishesOrTurnsIntoAFileIsReported)
{
    const QString sub = path("sub.ldb");
    TLumFileDialog dialog;
    dialog.SetInitialDir(sub);
    dialog.SetFilter(QStringLiteral("Language|*.ldb|All|*.*"));
    WhenModalShown([&](QWidget* window) {
        TLumFileDialogForm* f = form(window);
        if (!f)
            return;
        EXPECT_EQ(rows(f), QStringList({"inner.ldb|1 Bytes"}));
        retype(f, QStringLiteral("inner.ldb"));
        EXPECT_TRUE(f->btnOk->isEnabled());

        // Removed while shown: choosing another filter reads the folder again.
        ASSERT_TRUE(QDir(sub).removeRecursively());
        ASSERT_TRUE(ChooseItem(f->ComboBoxFilter, QStringLiteral("All")));
        EXPECT_TRUE(rows(f).isEmpty());
        EXPECT_EQ(f->FolderError(), "Folder not found");
        // The status bar shows the folder path with a trailing '/' followed by the error text.
        EXPECT_TRUE(f->StatusBar1->PanelText(0).startsWith(sub + u'/'));
        EXPECT_TRUE(f->StatusBar1->PanelText(0).endsWith(QStringLiteral("Folder not found")));
        // The name inner.ldb was accepted before the folder vanished. Now OK stays disabled.
        EXPECT_FALSE(f->btnOk->isEnabled()) << "no file can be chosen in a folder that is gone";

        // A file where the folder was.
        writeFile(sub, 3);
        ASSERT_TRUE(ChooseItem(f->ComboBoxFilter, QStringLiteral("Language")));
        EXPECT_TRUE(rows(f).isEmpty());
        EXPECT_EQ(f->FolderError(), "Not a folder");
        retype(f, QStringLiteral("x"));
        EXPECT_FALSE(f->btnOk->isEnabled());

        // Choosing a good folder in the tree makes it work again.
        ASSERT_TRUE(f->SelectFolder(folder));
        EXPECT_TRUE(f->FolderError().isEmpty());
        // sub.ldb, now a 3-byte file, matches "*.ldb" and is listed with the other language files.
        EXPECT_EQ(rows(f), QStringList({"Notes.LDB|1.50 MB", "a.ldb|1023 Bytes", "b.ldb|1.50 KB", "sub.ldb|3 Bytes"}))
            << "the file that took the folder's place is listed";
        click(f->btnCancel);
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(FileDialogTest, ChoosingAFolderInTheTreeListsItsFiles)
{
    TLumFileDialogForm f;
    f.m_strInitalDir = folder;
    f.m_strFilter = QStringLiteral("*.ldb");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Notes.LDB, a.ldb and b.ldb. The hidden file and the folder are left out.
    ASSERT_EQ(rows(&f).size(), 3);
    // The user clicks the sub-folder in the tree.
    const QModelIndex index = f.ShellTreeView1->FileSystemModel()->index(path("sub.ldb"));
    ASSERT_TRUE(index.isValid());
    // The row must be visible for visualRect to give a point that can be clicked.
    f.ShellTreeView1->scrollTo(index);
    QTest::mouseClick(f.ShellTreeView1->viewport(), Qt::LeftButton, {}, f.ShellTreeView1->visualRect(index).center());
    EXPECT_EQ(f.SelectedFolder(), path("sub.ldb"));
    EXPECT_EQ(rows(&f), QStringList({"inner.ldb|1 Bytes"}));
    EXPECT_EQ(f.StatusBar1->PanelText(0), path("sub.ldb/"));
    // Folder names cannot be edited.
    EXPECT_EQ(f.ShellTreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The folder the dialog opens in is the tree's current item and lies in
// its view, also after the tree has read the folder's many siblings in the
// background, which pushes it far down.
TEST_F(FileDialogTest, TheTreeShowsTheSelectedFolder)
{
    // Makes 300 folders named d000 to d299, zero-padded to three digits by arg(i, 3, 10, '0').
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'))));
    const QString chosen = path(QStringLiteral("d250"));
    TLumFileDialogForm f;
    f.m_strInitalDir = chosen;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    TShellTreeView* tree = f.ShellTreeView1;
    QFileSystemModel* model = tree->FileSystemModel();
    const QModelIndex parent = model->index(folder);
    // 301 rows means the 300 new folders plus sub.ldb. The tree's model counts folders only, not
    // the files beside them. The model reads in the background, hence the wait of up to ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(parent) == 301; }, 10000)) << "the siblings are read";
    QTest::qWait(200); // the view takes the new rows in

    const QModelIndex current = tree->currentIndex();
    EXPECT_EQ(model->filePath(current), chosen);
    const QRect shown = tree->visualRect(current);
    EXPECT_FALSE(shown.isEmpty());
    // The current row must lie wholly inside the viewport, even though d250 is pushed far down by
    // the sorted siblings.
    EXPECT_TRUE(tree->viewport()->rect().contains(shown))
        << "row at " << shown.y() << ", view " << tree->viewport()->height() << " high";
    EXPECT_EQ(f.SelectedFolder(), chosen);

    // Once the user scrolls the tree, it stays where the user put it, also
    // when the tree sorts its rows again.
    QScrollBar* bar = tree->verticalScrollBar();
    const int before = bar->value();
    const QPoint inside = tree->viewport()->rect().center();
    // A positive vertical angle delta of 120, one wheel notch, scrolls up. So the scroll bar's
    // value must drop.
    QWheelEvent wheel(inside, tree->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    const int scrolled = bar->value();
    ASSERT_LT(scrolled, before);
    // Sorting again must not scroll the tree back to the selected folder once the user has
    // scrolled.
    model->sort(0, Qt::DescendingOrder);
    QTest::qWait(50);
    EXPECT_EQ(bar->value(), scrolled);
}

// The name and size columns take the list's width between them: no
// horizontal scroll bar for ordinary names, at the designed size and after
// the window was made smaller or larger.
TEST_F(FileDialogTest, TheListsColumnsFitTheList)
{
    TLumFileDialogForm f;
    f.m_strInitalDir = folder;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    for (const QSize size : {QSize(805, 590), QSize(600, 400), QSize(1100, 700)}) {
        SCOPED_TRACE(size.width());
        f.resize(size);
        // The wait lets the resize reach the list before its columns are measured.
        QTest::qWait(50);
        QHeaderView* header = f.VTFiles->header();
        EXPECT_FALSE(f.VTFiles->horizontalScrollBar()->isVisible());
        // Together, the two columns fill the viewport's width to within one pixel. Neither wider
        // nor more than a pixel narrower.
        EXPECT_LE(header->sectionSize(0) + header->sectionSize(1), f.VTFiles->viewport()->width());
        EXPECT_GE(header->sectionSize(0) + header->sectionSize(1), f.VTFiles->viewport()->width() - 1);
        // The size column stays 80 pixels at every window size. The name column takes the rest of
        // the width.
        EXPECT_EQ(header->sectionSize(1), 80);
        const QTreeWidgetItem* notes = row(&f, QStringLiteral("Notes.LDB"));
        ASSERT_NE(notes, nullptr);
        // The name column is at least as wide as the text "Notes.LDB" in the list's font.
        EXPECT_GE(header->sectionSize(0), f.VTFiles->fontMetrics().horizontalAdvance(QStringLiteral("Notes.LDB")));
    }
}

TEST_F(FileDialogTest, TheWindowIsCentredAndHasItsDesignedSize)
{
    TLumFileDialogForm f;
    f.m_strInitalDir = folder;
    f.show();
    EXPECT_EQ(f.size(), QSize(805, 590));
    EXPECT_EQ(f.minimumSize(), QSize(300, 200));
    const QRect screen = f.screen()->availableGeometry();
    // The frame's centre lies within 2 pixels (Manhattan distance) of the centre of the screen's
    // available area.
    EXPECT_LE((f.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_EQ(f.VTFiles->headerItem()->text(0), "Name");
    EXPECT_EQ(f.VTFiles->headerItem()->text(1), "Size");
    EXPECT_EQ(f.editFileName->EditLabel()->text(), "Name");
    // The "Name" label stands to the left of the name field, and its right edge ends before the
    // field starts.
    EXPECT_LT(f.editFileName->EditLabel()->geometry().right(), f.editFileName->x());
}

TEST_F(FileDialogTest, TheDesktopDialogGetsTheSettingsAndReturnsTheChoice)
{
    // From here on, Execute shows a QFileDialog. TearDown sets the choice back to Automatic.
    TLumFileDialog::SetChoice(TFileDialogChoice::Desktop);
    TLumFileDialog dialog;
    dialog.SetFilter(QStringLiteral("Language File (*.ldb)|*.ldb|Everything|*.*"));
    dialog.SetFilterIndex(2);
    dialog.SetInitialDir(folder);
    dialog.SetTitle(QStringLiteral("Save the language"));
    dialog.SetDefaultExt(QStringLiteral(".ldb"));
    WhenModalShown([&](QWidget* window) {
        auto* d = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Save the language");
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(folder).canonicalPath());
        EXPECT_EQ(d->nameFilters().size(), 2);
        // FilterIndex 2 selects the second entry, which shows only "Everything" without "(*.*)".
        // Both entries are there.
        EXPECT_EQ(d->selectedNameFilter(), "Everything") << "the patterns are not shown";
        d->selectNameFilter(d->nameFilters().at(0));
        d->selectFile(path("fresh"));
        // accept() is called through QDialog, as the Save button does.
        static_cast<QDialog*>(d)->accept(); // as the Save button does
    });
    ASSERT_TRUE(dialog.Execute(dtSave));
    // The first filter was chosen and "fresh" had no extension, so the default ".ldb" is added.
    EXPECT_EQ(dialog.FileName(), path("fresh.ldb"));
    // The first name filter is reported as FilterIndex 1, counting from 1 as in the own window.
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_EQ(dialog.Files().size(), 1);

    // The picture kinds show a preview, large in the middle of the screen.
    WhenModalShown([&](QWidget* window) {
        auto* d = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(d, nullptr);
        auto* preview = d->findChild<QLabel*>(QStringLiteral("preview"));
        ASSERT_NE(preview, nullptr);
        // A picture is previewed; a FIFO pointed at is passed over at once,
        // never opened to wait for a writer.
        const QString picture = path("picture.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(picture));
        const QString fifo = path("fifo.png");
        // mkfifo makes a named pipe. Opening it for reading would wait for a writer, so the
        // preview must pass it over.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Emitting currentChanged stands in for the user moving to a file in the dialog. The
        // preview follows it.
        emit d->currentChanged(picture);
        EXPECT_FALSE(preview->pixmap().isNull());
        emit d->currentChanged(fifo);
        // The pipe leaves the preview empty instead of keeping the previous picture.
        EXPECT_TRUE(preview->pixmap().isNull());
        EXPECT_EQ(d->size(), QSize(840, 600));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The position is the primary screen's centre moved 425 pixels left and 320 up. On a
        // 1920x1080 screen at (0,0) that is (535, 220).
        EXPECT_EQ(d->pos(), QPoint(screen.left() + screen.width() / 2 - 425, screen.top() + screen.height() / 2 - 320));
        d->reject();
    });
    EXPECT_FALSE(dialog.Execute(dtOpenPicture));
    // Cancelling the picture dialog empties Files, as with the own window.
    EXPECT_TRUE(dialog.Files().isEmpty());
}

} // namespace
