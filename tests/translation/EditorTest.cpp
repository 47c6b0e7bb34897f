// The translation editor on the real calculator window, worked with clicks
// and keys as a translator works it.
#include "tests/translation/FixtureForm.h"

#include "calculator/VodiDivovavezoForm.h"
#include "filedialog/LumFileDialog.h"
#include "filedialog/LumFileDialogForm.h"
#include "platform/shell/Beep.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Notebook.h"
#include "platform/vcl/SpinEdit.h"
#include "tests/support/AccessibilityWalk.h"
#include "tests/support/TestSupport.h"
#include "translation/ClassCatalogue.h"
#include "translation/LanguageFile.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using testsupport::TypeText;
using testsupport::WhenModalShown;

namespace {

// Flattens a tree into one string per item, depth first, each first-column text prefixed by one
// space per level. For example, a root "MainMenu1" with child "File" and grandchild "Open" gives
// "MainMenu1", " File", "  Open". A string such as " LabelDistance" therefore means a child of a
// top-level category node.
QStringList treeTexts(const QTreeWidget* tree)
{
    QStringList out;
    // Held in a std::function captured by reference so the lambda can call itself for each child,
    // one level deeper each time.
    std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* item,
                                                                           const QString& indent) {
        out << indent + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + u' ');
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

// Each test gets a fresh temporary folder and a shown calculator window with its translation
// editor open. Both of the editor's file dialogs are pointed at that folder, so a bare name such
// as "picked" is written there and nowhere else.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every file path in the tests is built on this folder, so a folder that could not be made
        // ends the test at once.
        ASSERT_TRUE(dir.isValid());
        // The application's own file window is chosen so that chooseInFileWindow can work it.
        // Tests that need the desktop dialog switch to it themselves, and TearDown puts the choice
        // back to Automatic.
        TLumFileDialog::SetChoice(TFileDialogChoice::OwnWindow);
        calc = std::make_unique<TVodiDivovavezoForm>();
        calc->move(0, 0);
        calc->show();
        // A chip size makes the inputs and their labels live: a disabled
        // control takes neither clicks nor keys, swallowed or not.
        calc->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(calc.get()));
        ASSERT_TRUE(testsupport::ChooseItem(calc->ComboBoxChipsize, QStringLiteral("1/3\"")));
        // The chip size chosen above is what enables the distance field and its label; these
        // checks stop a test from running against disabled controls.
        ASSERT_TRUE(calc->SpinEditDistance->isEnabled());
        ASSERT_TRUE(calc->LabelDistance->isEnabled());
        // Translator and editor both belong to the calculator; the fixture keeps plain pointers to
        // them and never deletes them.
        translator = calc->LumTranslator1;
        editor = translator->Transform();
        // From here on the editor is open, so clicks on the calculator pick controls instead of
        // acting, which most tests below rely on.
        ASSERT_TRUE(translator->OpenEditor());
        ASSERT_TRUE(editor->isVisible());
        editor->OpenDialog->SetInitialDir(dir.path());
        editor->SaveDialog->SetInitialDir(dir.path());
        // Tests start with the calculator active, since most of them click one of its controls
        // first.
        focusCalculator();
    }
    void TearDown() override
    {
        // Closing an editor with unsaved changes puts up a reminder box; the handler accepts it so
        // close() does not wait on an unanswered box. With nothing pending, no handler is
        // registered.
        if (editor->isVisible() && editor->DoneChanges()) {
            WhenModalShown([](QWidget* window) {
                if (auto* box = qobject_cast<QMessageBox*>(window))
                    box->accept();
            });
        }
        editor->close();
        TLumFileDialog::SetChoice(TFileDialogChoice::Automatic);
    }

    void focusCalculator()
    {
        calc->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(calc.get()));
    }
    void focusEditor()
    {
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    }
    // A null point means the widget's centre. A given point is in the widget's own coordinates, as
    // for the tab rectangles of a tab bar.
    static void click(QWidget* w, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // Clears through the keyboard (select all, Backspace) before typing, so the editor sees the
    // same edits a translator makes. With auto accept on, each key both previews and updates the
    // component's row.
    void retype(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
    }
    // Works the own file window that Save or Open puts up: types the name,
    // presses OK.
    static void chooseInFileWindow(const QString& name)
    {
        // Must be called before the click that opens the file window; the handler then runs for
        // that window while the click is still inside it.
        WhenModalShown([name](QWidget* window) {
            auto* f = qobject_cast<TLumFileDialogForm*>(window);
            ASSERT_NE(f, nullptr);
            f->editFileName->selectAll();
            QTest::keyClick(f->editFileName, Qt::Key_Backspace);
            TypeText(f->editFileName, name);
            QTest::mouseClick(f->btnOk, Qt::LeftButton, {}, f->btnOk->rect().center());
        });
    }
    // Works the desktop's save dialog as a user does: types the name and
    // presses Enter. The key comes up later, wherever the focus is by then,
    // as it does on a desktop; keyUp sends it. Tells the folder the dialog
    // opened in.
    static void enterInDesktopDialog(const QString& name, QString* openedIn = nullptr)
    {
        // The file name field is found by its Qt object name, fileNameEdit. If openedIn is given,
        // it receives the folder the dialog showed before any typing.
        WhenModalShown([name, openedIn](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            if (openedIn)
                *openedIn = dialog->directory().absolutePath();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            TypeText(edit, name);
            // Only the press is sent here; the matching release is left to keyUp, which the caller
            // sends after the dialog has closed.
            QTest::keyPress(dialog->windowHandle(), Qt::Key_Return);
        });
    }
    void keyUp(Qt::Key key)
    {
        // The release goes to whichever window has the focus when it is sent; with no focus
        // window, the editor's window takes it.
        QTest::keyRelease(QApplication::focusWindow() ? QApplication::focusWindow() : editor->windowHandle(), key);
    }
    // The texts of the message boxes that come up while act runs, each
    // answered with the given button. A file dialog left open after a
    // question is cancelled, so that a question in the wrong place ends the
    // test instead of hanging it.
    static QStringList boxesDuring(const std::function<void()>& act,
                                   QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        // Texts are collected in order of appearance; an empty list means no box came up at all.
        QStringList texts;
        QTimer poll;
        // Runs every 10 ms, also inside the nested loops of the dialogs that act opens, which is
        // how boxes are answered while act is still blocked. A box without the requested button is
        // rejected instead.
        QObject::connect(&poll, &QTimer::timeout, [&texts, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                texts << box->text();
                if (QAbstractButton* button = box->button(answer))
                    button->click();
                else
                    box->reject();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !texts.isEmpty()) {
                dialog->reject();
            }
        });
        poll.start(10);
        act();
        // Gives a box that comes up just after act returns time to be seen and answered before the
        // texts are returned.
        QTest::qWait(100);
        return texts;
    }

    // What an in-place edit of a node leaves when it ends.
    static void renameNode(QTreeWidget* tree, QTreeWidgetItem* node, const QString& text)
    {
        // The editor reacts to the item's changed text, so setting it runs the same rename an
        // in-place edit ends with. The flag check makes sure the tree would let a translator edit
        // this node at all.
        tree->setCurrentItem(node);
        ASSERT_TRUE(node->flags() & Qt::ItemIsEditable);
        node->setText(0, text);
    }
    // Renames a node as a translator does: selects it, F2, types, Enter.
    static void renameWithF2(QTreeWidget* tree, QTreeWidgetItem* node, const QString& text)
    {
        // The tree needs the focus for F2 to reach it. The line edit that F2 opens takes the
        // focus, which is how it is found below.
        tree->setFocus();
        tree->setCurrentItem(node);
        QTest::keyClick(tree, Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr) << "F2 opened no editor on " << node->text(0).toStdString();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // The view takes the text and closes the editor a moment later.
        const QPointer<QLineEdit> open = edit;
        EXPECT_TRUE(QTest::qWaitFor([open] { return !open || !open->isVisible(); }, 2000));
    }
    // Chooses an entry of a menu that a click is about to open, by clicking
    // it once the menu is up; the click itself is the caller's.
    static void whenMenuShownChoose(QMenu* menu, QAction* action)
    {
        // Parented to the application and deleted by itself, because the caller's click blocks in
        // the menu's own loop. Polls every 10 ms for at most 500 tries, about five seconds; after
        // that the assertion below reports a menu that never opened.
        auto* poll = new QTimer(qApp);
        // The try counter is shared so every run of the lambda counts against one value.
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, menu, action] {
            if (!menu->isVisible() && ++*tries < 500)
                return;
            poll->stop();
            poll->deleteLater();
            ASSERT_TRUE(menu->isVisible()) << "the menu did not open";
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        poll->start(10);
    }
    // Texts of the menu's actions whose enabled state equals enabled, in menu order. With false,
    // it lists entries that are shown but cannot be chosen.
    static QStringList menuTexts(const QMenu* menu, bool enabled)
    {
        QStringList out;
        for (const QAction* a : menu->actions()) {
            if (a->isEnabled() == enabled)
                out << a->text();
        }
        return out;
    }
    // Each pending row is joined with '|' in the order FormID, Class, ID, Caption, Hint, Items,
    // CharSet, HelpID: the saved line without its leading program key. For example, the file line
    // "<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|" shows here as
    // "VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|", with an empty hint and items,
    // CharSet "1" and an empty HelpID.
    QStringList rowTexts() const
    {
        QStringList rows;
        for (const TLangRow& r : editor->PendingRows())
            rows << QStringList{r.FormID, r.Class, r.ID, r.Caption, r.Hint, r.Items, r.CharSet, r.HelpID}.join(u'|');
        return rows;
    }

    // Runs inside the loop the editor starts for Ctrl+T. It gives the distance label a caption,
    // then clicks the resolution combo box while the editor is still the active window. The click
    // must load the combo box, so that the F2 typing that follows changes the combo's first item
    // and not the label's row. The save then holds exactly two lines, one per component.
    void pickTheResolutionWhileTheEditorIsActive()
    {
        focusEditor();
        click(calc->LabelDistance);
        ASSERT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelDistance"));
        retype(editor->NewCaption, QStringLiteral("Abstand"));
        ASSERT_TRUE(editor->isActiveWindow());

        click(calc->ComboBoxRes);
        // An opened list is closed before failing, so its popup does not keep the test from
        // ending.
        if (calc->ComboBoxRes->view()->isVisible()) {
            calc->ComboBoxRes->hidePopup();
            FAIL() << "the click opened the list";
        }
        EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("ComboBoxRes"));
        // A combo box loads on the lists page, where Liste holds one entry per item.
        ASSERT_EQ(editor->Notebook1->currentIndex(), catalogue::PageLists);
        ASSERT_GT(editor->Liste->count(), 0);
        editor->Liste->setFocus();
        editor->Liste->setCurrentRow(0);
        QTest::keyClick(editor->Liste, Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr) << "F2 opened no editor on the list";
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, QStringLiteral("klein"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The list's editor hands its text over after Return, so the first item is waited for
        // rather than read at once.
        EXPECT_TRUE(QTest::qWaitFor([this] { return editor->Liste->item(0)->text() == u"klein"; }, 2000));
        // Editing an entry previews at once in the calculator's own combo box.
        EXPECT_EQ(calc->ComboBoxRes->itemText(0), QStringLiteral("klein"));

        chooseInFileWindow(QStringLiteral("picked"));
        // No question comes up, because picked.ldb does not exist yet.
        EXPECT_EQ(boxesDuring([this] { click(editor->ToolSave); }), QStringList());
        TLdbText saved;
        ASSERT_TRUE(ReadLdbFile(dir.filePath(QStringLiteral("picked.ldb")), saved));
        // Two lines, in the order the components were first changed: label first, combo box
        // second.
        ASSERT_EQ(saved.Lines.size(), 2) << saved.Lines.join(u'\n').toStdString();
        EXPECT_EQ(saved.Lines.value(0), QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|"))
            << "the typing went to the label's row";
        // Only the start of the combo's line is fixed. Its items field holds every entry followed
        // by ';', so the edited first entry shows as "|klein;" and the other entries follow.
        EXPECT_TRUE(
            saved.Lines.value(1).startsWith(QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TComboBox|ComboBoxRes|")))
            << saved.Lines.value(1).toStdString();
        EXPECT_TRUE(saved.Lines.value(1).contains(QStringLiteral("|klein;"))) << saved.Lines.value(1).toStdString();
    }

    // Holds every file a test writes; it is removed with the fixture.
    QTemporaryDir dir;
    // Owned here, so each test starts with a new calculator window and a new translator.
    std::unique_ptr<TVodiDivovavezoForm> calc;
    // Both pointers are taken from calc in SetUp and are not owned.
    TLumTranslator* translator = nullptr;
    TLumTranslatorForm* editor = nullptr;
};

TEST_F(EditorTest, AClickedLabelIsLoadedNotClickedAndTypingPreviewsAndAcceptsOneRow)
{
    // Counts the label's own click handler, which must not run while the editor picks.
    int clicks = 0;
    QObject::connect(calc->LabelDistance, &TLabel::Click, [&clicks] { ++clicks; });
    click(calc->LabelDistance);
    EXPECT_EQ(clicks, 0) << "the label's own click action ran";
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelDistance"));
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TLabel"));
    EXPECT_EQ(editor->LabelClassForm->text(), QStringLiteral("VodiDivovavezoForm"));
    // A label loads on the simple page, with its original caption in NewCaption.
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSimple);
    EXPECT_EQ(editor->NewCaption->text(), QStringLiteral("&Distance to object"));
    // Accept stays disabled while the caption has not been changed.
    EXPECT_FALSE(editor->BtnSaveCapHint->isEnabled());

    focusEditor();
    // The separators show what is stripped: the preview keeps "Abstand;|", but the row holds
    // "Abstand", since ';' and '|' divide fields in the file.
    retype(editor->NewCaption, QStringLiteral("Abstand;|"));
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Abstand;|")) << "live preview as typed";
    // Tab index 3 is the Database tab; it shows once a row is pending.
    EXPECT_TRUE(editor->PageControl->isTabVisible(3)) << "the Database tab shows";
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|"})
        << "auto accept after each key, one row, separators stripped";

    // Auto accept off: typing previews but adds nothing until Accept.
    click(editor->AutoAccept);
    EXPECT_FALSE(editor->AutoAccept->isChecked());
    retype(editor->NewHint, QStringLiteral("Tip"));
    EXPECT_EQ(calc->LabelDistance->toolTip(), QStringLiteral("Tip"));
    // The new hint is only previewed: the row still carries an empty hint.
    EXPECT_EQ(editor->PendingRows().constFirst().Hint, QString());
    // Accept updates the component's existing row rather than adding another, so there is still
    // exactly one row.
    click(editor->BtnSaveCapHint);
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|Tip||1|"});

    // Undo brings back the calculator's original caption but leaves the pending row, so the editor
    // still reports changes.
    click(editor->BtnCapHintUndo);
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("&Distance to object"));
    EXPECT_TRUE(editor->DoneChanges());
}

// A translator opens the editor with Ctrl+T and works in it; the editor is
// then the active window, and the first click on the calculator must pick
// the control as any later one does: load its row, not open its list, so
// that the typing that follows goes to that control's row. (Ctrl+T runs the
// editor in a loop of its own: the translator's work is done from inside.)
TEST_F(EditorTest, WhileTheEditorIsActiveTheFirstClickOnTheCalculatorPicks)
{
    // The fixture's open editor is closed first, so Ctrl+T is what opens it here.
    editor->close();
    focusCalculator();
    bool worked = false;
    QTimer poll;
    // Polls every 20 ms until the editor is both shown and in edit mode, then stops itself and
    // does the work from inside the editor's loop. Closing the editor ends that loop and lets
    // keyClick return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!editor->isVisible() || !editor->EditModus())
            return;
        poll.stop();
        pickTheResolutionWhileTheEditorIsActive();
        worked = true;
        editor->close();
    });
    poll.start(20);
    QTest::keyClick(calc.get(), Qt::Key_T, Qt::ControlModifier);
    // Bounds the whole run; if the editor never opened, worked stays false and the test fails
    // after 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worked; }, 20000));
}

// A translator without a mouse: Ctrl+F searches, arrows and Enter load a
// component found, Alt and a label's letter reach its field, Ctrl+Return
// accepts, Delete removes a database row, Ctrl+S saves. A screen reader
// finds every control named.
TEST_F(EditorTest, TheEditorIsWorkedFromTheKeyboard)
{
    focusEditor();
    // A control a screen reader would meet without a name is listed here; the list must be empty.
    EXPECT_EQ(testsupport::UnnamedControls(editor), QStringList());
    // Auto accept is turned off so that Ctrl+Return, and not the typing, adds the row.
    click(editor->AutoAccept);
    ASSERT_FALSE(editor->AutoAccept->isChecked());
    // Each key goes to whatever widget has the focus, as a keyboard's would, so every step below
    // depends on the focus having moved as checked.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    };
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSearch);
    ASSERT_EQ(QApplication::focusWidget(), editor->EditSearch);
    TypeText(editor->EditSearch, QStringLiteral("distance"));
    key(Qt::Key_Return);
    // Return in the search field runs the search; results are grouped under class nodes.
    ASSERT_GT(editor->SuchTree->topLevelItemCount(), 0);

    // Through the results with the arrows: Right opens a class, Down goes on.
    editor->SuchTree->setFocus();
    key(Qt::Key_Home);
    // Home starts at the first node. Each step opens a closed class node with Right or otherwise
    // moves Down, until LabelDistance is current; the 60-step bound turns a missing node into a
    // failed assertion instead of an endless loop.
    for (int i = 0; i < 60; ++i) {
        QTreeWidgetItem* item = editor->SuchTree->currentItem();
        ASSERT_NE(item, nullptr);
        if (item->text(0).trimmed() == u"LabelDistance")
            break;
        key(item->childCount() > 0 && !item->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
    }
    ASSERT_EQ(editor->SuchTree->currentItem()->text(0).trimmed(), QStringLiteral("LabelDistance"));
    // Return on a found component loads it just as a click on the calculator would.
    key(Qt::Key_Return);
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelDistance"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSimple);

    // Alt+C leads to the caption, Tab to the hint; Ctrl+Return accepts.
    key(Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), editor->NewCaption);
    editor->NewCaption->selectAll();
    // With the whole caption selected, the typing replaces it.
    TypeText(editor->NewCaption, QStringLiteral("Abstand"));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor->NewHint);
    // The hint field takes the focus, but nothing is pending yet, because auto accept is off.
    EXPECT_TRUE(editor->PendingRows().isEmpty()) << "auto accept is off";
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|"});

    // Delete in the database list removes the chosen row.
    editor->PageControl->setCurrentWidget(editor->TabSheet4);
    editor->LangList->setFocus();
    editor->LangList->setCurrentItem(editor->LangList->topLevelItem(0));
    ASSERT_EQ(editor->LangList->topLevelItemCount(), 1);
    // Delete removes the current node and with it the pending row, leaving none.
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->LangList->topLevelItemCount(), 0);

    // Ctrl+S saves what is pending.
    editor->PageControl->setCurrentWidget(editor->TabSheet1);
    // EditComponent loads a component directly, as a click on it would.
    editor->EditComponent(calc->LabelWidth);
    editor->NewCaption->setFocus();
    editor->NewCaption->selectAll();
    TypeText(editor->NewCaption, QStringLiteral("Breite"));
    key(Qt::Key_Return, Qt::ControlModifier);
    chooseInFileWindow(QStringLiteral("keys"));
    // No question comes up, because keys.ldb is new.
    EXPECT_EQ(boxesDuring([&] { key(Qt::Key_S, Qt::ControlModifier); }), QStringList());
    TLdbText saved;
    ASSERT_TRUE(ReadLdbFile(dir.filePath(QStringLiteral("keys.ldb")), saved));
    // Only LabelWidth is saved: the LabelDistance row was deleted above.
    EXPECT_EQ(saved.Lines, QStringList{"<FOCIMO>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|"});
}

TEST_F(EditorTest, KeysAndClicksDoNotReachTheCalculatorWhileTheEditorIsOpen)
{
    // While the editor is open, digits and the Up key aimed at the spin edit leave its text as it
    // was.
    const QString before = calc->SpinEditDistance->Text();
    calc->SpinEditDistance->setFocus();
    for (char c : {'9', '9', '9'})
        QTest::keyClick(calc->SpinEditDistance, c);
    QTest::keyClick(calc->SpinEditDistance, Qt::Key_Up);
    EXPECT_EQ(calc->SpinEditDistance->Text(), before);

    // The page control is loaded and, browsing on, the click switches pages.
    QTabBar* tabs = calc->PageControl1->tabBar();
    ASSERT_EQ(calc->PageControl1->currentIndex(), 0);
    // The click loads the page control onto the lists page and, while browsing is allowed, also
    // switches the calculator to the clicked tab.
    click(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TPageControl"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageLists);
    EXPECT_EQ(calc->PageControl1->currentIndex(), 1);
    // With browsing off, a tab click still picks the page control but leaves the shown page alone.
    editor->AllowPageControlBrowse = false;
    click(tabs, tabs->tabRect(0).center());
    EXPECT_EQ(calc->PageControl1->currentIndex(), 1) << "browsing off: the page stays";

    // Closed, the editor leaves the calculator alone again.
    editor->close();
    // The calculator's first page is shown again once the editor is closed.
    calc->PageControl1->setCurrentIndex(0);
    focusCalculator();
    // Edit mode ends with the editor's window.
    EXPECT_FALSE(editor->EditModus());
}

TEST_F(EditorTest, ReadOnlyComponentsShowTheReadOnlyPageAndAreNotListed)
{
    // The new label sits on the same page as LabelDistance; only its object name, Label_ro1, sets
    // it apart.
    auto* page = qobject_cast<QWidget*>(calc->LabelDistance->parent());
    auto* ro = new TLabel(page);
    ro->setObjectName(QStringLiteral("Label_ro1"));
    ro->setText(QStringLiteral("fixed"));
    ro->setGeometry(0, 0, 60, 14);
    ro->show();
    // The component tree is refilled so the label added above is taken into account.
    editor->FindAllControls(calc.get());
    const QStringList listed = treeTexts(editor->Objekte);
    EXPECT_TRUE(listed.contains(QStringLiteral(" LabelDistance")));
    EXPECT_FALSE(listed.contains(QStringLiteral(" Label_ro1")));

    // A click on it shows the read-only page, loads no component ID and leaves its text as it was.
    click(ro);
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageReadOnly);
    EXPECT_EQ(editor->LabelClassID->text(), QString());
    EXPECT_EQ(ro->text(), QStringLiteral("fixed"));
}

TEST_F(EditorTest, SaveReplacesTheComponentsLineInTheFilesOwnEncodingAndKeepsTheRest)
{
    const QString path = dir.filePath(QStringLiteral("de.ldb"));
    TLdbText start;
    // The file is written as UTF-16LE so the save can be checked for keeping the file's encoding.
    start.Encoding = TLdbEncoding::Utf16LE;
    // Another program's line for the same label, an empty line, this program's line for the label,
    // and a line for another component. Only the third may change.
    start.Lines = {QStringLiteral("<OTHER>|VodiDivovavezoForm|TLabel|LabelDistance|fremd|||1|"), QString(),
                   QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|alt|||1|"),
                   QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, start));

    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    ASSERT_EQ(editor->PendingRows().size(), 1);

    chooseInFileWindow(QStringLiteral("de"));
    // Yes answers the one question, which confirms merging into the existing file.
    const QStringList asked = boxesDuring([this] { click(editor->ToolSave); }, QMessageBox::Yes);
    EXPECT_EQ(asked.size(), 1) << "the merge is confirmed";
    TLdbText saved;
    ASSERT_TRUE(ReadLdbFile(path, saved));
    EXPECT_EQ(saved.Encoding, TLdbEncoding::Utf16LE);
    QStringList expected = start.Lines;
    // Every line but the label's own stays as it was, the empty line and the other program's line
    // included.
    expected[2] = QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|");
    EXPECT_EQ(saved.Lines, expected);
    // A successful save empties the pending rows, hides the Database tab and clears the changes
    // flag.
    EXPECT_TRUE(editor->PendingRows().isEmpty());
    EXPECT_FALSE(editor->PageControl->isTabVisible(3));
    EXPECT_FALSE(editor->DoneChanges());

    // The next start shows the saved text.
    calc->LabelDistance->setText(QStringLiteral("&Distance to object"));
    ASSERT_TRUE(translator->SetLanguage(path));
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Entfernung"));
}

TEST_F(EditorTest, AFailedSaveKeepsTheRowsForTheNextTry)
{
    // The save lock cannot be taken: a file stands where the user's folder
    // of locks should be.
    const QString path = dir.filePath(QStringLiteral("blocked.ldb"));
    const QByteArray ipcDir = qgetenv("FOCIMO_IPC_DIR");
    // The destructor puts the old variable back even when an assertion below returns from the test
    // early.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("FOCIMO_IPC_DIR", value); }
    } restore{ipcDir};
    const QString blockedIpc = dir.filePath(QStringLiteral("ipc"));
    ASSERT_TRUE(QDir().mkpath(blockedIpc));
    QFile objects(blockedIpc + QStringLiteral("/objects"));
    ASSERT_TRUE(objects.open(QIODevice::WriteOnly));
    objects.close();
    qputenv("FOCIMO_IPC_DIR", blockedIpc.toUtf8());

    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    QString reported;
    // Receives the error text the editor reports, separately from the box it shows.
    editor->OnTransFormError = [&reported](const QString& text) { reported = text; };

    // Given with its extension, the name still leads to blocked.ldb, not a doubled extension.
    chooseInFileWindow(QStringLiteral("blocked.ldb"));
    QString shown;
    // Registered from a zero timer, which first fires once the save's loops run, so this handler
    // waits for the box that reports the failure after the file window.
    QTimer::singleShot(0, [&shown] {
        WhenModalShown([&shown](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr) << "the failure is shown";
            shown = box->text();
            box->accept();
        });
    });
    click(editor->ToolSave);
    EXPECT_TRUE(reported.startsWith(QStringLiteral("ERROR Save: "))) << reported.toStdString();
    EXPECT_TRUE(shown.contains(path)) << "the message names the chosen file: " << shown.toStdString();
    // The failed save keeps the row, keeps the changes flag and writes no file.
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"});
    EXPECT_TRUE(editor->DoneChanges());
    EXPECT_FALSE(QFileInfo::exists(path));

    // Once the way is free the same rows are saved.
    qputenv("FOCIMO_IPC_DIR", ipcDir);
    chooseInFileWindow(QStringLiteral("blocked.ldb"));
    click(editor->ToolSave);
    TLdbText saved;
    ASSERT_TRUE(ReadLdbFile(path, saved));
    EXPECT_EQ(saved.Lines, QStringList{"<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"});
}

TEST_F(EditorTest, OpenWithUnsavedRowsRemindsAppliesAndKeepsTheRows)
{
    const QString path = dir.filePath(QStringLiteral("other.ldb"));
    TLdbText text;
    text.Lines = {QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, text));
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));

    QString reminder;
    // The reminder box comes first. Its handler arranges for the file window before accepting, so
    // the window that follows is worked in turn.
    WhenModalShown([&reminder](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        reminder = box->text();
        chooseInFileWindow(QStringLiteral("other.ldb"));
        box->accept();
    });
    click(editor->ToolOpen);
    EXPECT_EQ(reminder, QStringLiteral("Several changes are made to the language list\r\nDont forget to save..."));
    // The opened file's line is applied to the calculator at once.
    EXPECT_EQ(calc->LabelWidth->text(), QStringLiteral("Breite"));
    // The unsaved row for LabelDistance is still pending after the open.
    EXPECT_EQ(editor->PendingRows().size(), 1);
}

TEST_F(EditorTest, SearchFindsTextsAndAnEmptySearchOnlyBeeps)
{
    // A second window with a menu and a variable list, so the search has menus and variable texts
    // to find.
    TFixtureForm other;
    // A separator item, whose "-" must not be listed.
    other.FileItem->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    other.FileItem->AddItem(QStringLiteral("SaveItem"), QStringLiteral("&Save distance"));
    other.MyVars1->SetStrings({QStringLiteral("far distance"), QStringLiteral("near")});
    focusEditor();
    click(editor->SpbDoSearch);
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSearch);

    // Counts the beeps while it lives.
    testsupport::BeepCounter beeps;
    // An empty search only beeps: it lists nothing.
    click(editor->ToolSearch);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(editor->SuchTree->topLevelItemCount(), 0);

    // Upper-case input finds lower-case captions, and no further beep follows a search that has a
    // term.
    TypeText(editor->EditSearch, QStringLiteral("DISTANCE"));
    QTest::keyClick(editor->EditSearch, Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 1);
    const QStringList found = treeTexts(editor->SuchTree);
    EXPECT_TRUE(found.contains(QStringLiteral("TLabel"))) << found.join(u',').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral(" LabelDistance")));
    // The menu item is listed without its ampersand, the separator not at all, and only the
    // matching variable text appears.
    EXPECT_EQ(treeTexts(editor->SuchMenu), (QStringList{"MainMenu1", " Save distance"}));
    EXPECT_EQ(treeTexts(editor->SuchVars), (QStringList{"MyVars1", " far distance"}));
}

// What the search finds, typed into its field as a translator types: letter
// case ignored character by character as the toolkit ignores it (a few
// characters beyond ASCII fold to ASCII letters, none to two), hints in
// braces left out, read-only components never listed.
TEST_F(EditorTest, SearchComparesTextsAsTheToolkitIgnoresLetterCase)
{
    TFixtureForm other;
    other.StaticText1->setToolTip(QStringLiteral("Tooltip Word"));
    // The tool bar's second button gets a hint that must not be found.
    other.ToolBar1->Buttons(1)->setToolTip(QStringLiteral("secret"));
    other.LabelRo->setText(QStringLiteral("read only orig"));
    focusEditor();
    click(editor->SpbDoSearch);

    // Each case sets StaticText1's caption, types the search term and checks which names are and
    // are not listed. The fixture's other texts stay fixed; for example, i3 is an item of the
    // three list controls, b1 a tool button caption and h1 a tree node.
    const struct {
        const char* caption; // of StaticText1
        const char* typed;
        QStringList listed;
        QStringList notListed;
    } cases[] = {
        {"Orig Caption", "ORIG cAPTION", {" StaticText1"}, {}},
        {"Orig Caption", "caption!", {}, {" StaticText1"}},
        {"x", "tooltip w", {" StaticText1"}, {}},
        {"Hallo", "lo", {" StaticText1"}, {}},
        {"short", "shorter", {}, {" StaticText1"}},
        {"ÄNDERN", "änd", {" StaticText1"}, {}},
        {"ändern", "ÄND", {" StaticText1"}, {}},
        {"LO", "lö", {}, {" StaticText1"}},
        {"5 \u212A", "5 k", {" StaticText1"}, {}}, // the Kelvin sign folds to k
        {"Maſs", "MASS", {" StaticText1"}, {}}, // the long s folds to s
        {"Straße", "strasse", {}, {" StaticText1"}}, // ß folds to itself
        {"x", "i3", {" ComboBox1", " ListBox1", " CheckListBox1"}, {" StaticText1"}},
        {"x", "b1", {" ToolBar1"}, {}},
        {"x", "secret", {}, {" ToolBar1"}},
        {"x", "read only", {}, {" Label_ro1"}},
        {"x", "h1", {" Tree1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The caption is set before each search, so every case is compared against its own text
        // only.
        other.StaticText1->setText(QString::fromUtf8(c.caption));
        // Cleared through the field, so each term is typed into an empty search box.
        editor->EditSearch->clear();
        TypeText(editor->EditSearch, QString::fromUtf8(c.typed));
        QTest::keyClick(editor->EditSearch, Qt::Key_Return);
        const QStringList found = treeTexts(editor->SuchTree);
        for (const QString& name : c.listed)
            EXPECT_TRUE(found.contains(name)) << name.toStdString() << " not in " << found.join(u',').toStdString();
        for (const QString& name : c.notListed)
            EXPECT_FALSE(found.contains(name)) << name.toStdString() << " in " << found.join(u',').toStdString();
    }
}

TEST_F(EditorTest, MenusAreListedWithoutAmpersandsOrSeparatorsAndEditedInPlace)
{
    TFixtureForm other;
    // Besides the existing File and Popup items: a separator, an item with an ampersand, one with
    // _ro in its name, and one more plain item.
    other.FileItem->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    other.FileItem->AddItem(QStringLiteral("CloseItem"), QStringLiteral("&Close"));
    other.FileItem->AddItem(QStringLiteral("Hidden_ro"), QStringLiteral("Hidden"));
    other.FileItem->AddItem(QStringLiteral("After"), QStringLiteral("After"));
    editor->FindAllControls(&other);
    // The expected tree is exact: under File only Open and Close are listed, Close without its
    // ampersand.
    EXPECT_EQ(treeTexts(editor->MenuTree),
              (QStringList{"MainMenu1", " File", "  Open", "  Close", "PopupMenu1", " Copy"}));
    // Tab index 1 is the menus tab; it shows once the window has menus.
    EXPECT_TRUE(editor->PageControl->isTabVisible(1));
    EXPECT_EQ(treeTexts(editor->VarTree), (QStringList{"MyVars1", " v0", " v1"}));

    // Renaming a node renames the item and stores a row.
    focusEditor();
    editor->PageControl->setCurrentWidget(editor->TabSheet2);
    // " Öffnen; " is trimmed and its ';' stripped, so both the menu item and the row hold
    // "Öffnen".
    renameNode(editor->MenuTree, editor->MenuTree->topLevelItem(0)->child(0)->child(0), QStringLiteral(" Öffnen; "));
    EXPECT_EQ(other.OpenItem->Caption(), QStringLiteral("Öffnen"));
    EXPECT_EQ(rowTexts(), QStringList{"FixtureForm|TMenuItem|OpenItem|Öffnen|||1|"});

    // A variable text likewise.
    editor->PageControl->setCurrentWidget(editor->TabSheet3);
    // An emptied variable text becomes "<Empty>". The row's items field lists every text of the
    // list followed by ';', so it reads "v0;<Empty>;".
    renameNode(editor->VarTree, editor->VarTree->topLevelItem(0)->child(1), QString());
    EXPECT_EQ(other.MyVars1->Strings(), (QStringList{"v0", "<Empty>"}));
    EXPECT_EQ(rowTexts().value(1), QStringLiteral("FixtureForm|TMyVars|MyVars1|||v0;<Empty>;|1|"));
}

TEST_F(EditorTest, ListsAndRadioGroupsAreEditedRowByRow)
{
    TFixtureForm other;
    // Apart from the rest of the fixture, which lies in a heap at the top.
    other.RadioGroup1->setGeometry(0, 200, 200, 120);
    other.ComboBox1->setGeometry(0, 340, 200, 24);
    other.ToolBar1->setGeometry(0, 380, 300, 30);
    for (QWidget* w : QList<QWidget*>{other.RadioGroup1, other.ComboBox1, other.ToolBar1})
        w->raise();
    other.move(0, 0);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // A radio button stands for its group.
    click(other.RadioGroup1->Button(2));
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("RadioGroup1"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageRadios);
    EXPECT_EQ(editor->Liste2->count(), 3);
    EXPECT_EQ(other.RadioGroup1->ItemIndex(), 1) << "the click did not choose";

    click(other.ComboBox1);
    ASSERT_EQ(editor->Notebook1->currentIndex(), catalogue::PageLists);
    ASSERT_EQ(editor->Liste->count(), 5);
    focusEditor();
    // A blank entry becomes "<Empty>" in the editor's list, the combo box and the row's items,
    // "i0;<Empty>;i2;i3;i4;".
    editor->Liste->item(1)->setText(QStringLiteral("  "));
    EXPECT_EQ(editor->Liste->item(1)->text(), QStringLiteral("<Empty>"));
    EXPECT_EQ(other.ComboBox1->itemText(1), QStringLiteral("<Empty>"));
    EXPECT_EQ(editor->PendingRows().constLast().Items, QStringLiteral("i0;<Empty>;i2;i3;i4;"));

    editor->EditComponent(other.ToolBar1);
    ASSERT_EQ(editor->LabelClassName->text(), QStringLiteral("TToolBar"));
    // Text before the braces becomes the tool button's caption, text inside them its hint.
    editor->Liste->item(0)->setText(QStringLiteral("Open{Open a file}"));
    EXPECT_EQ(other.ToolOpen->Caption(), QStringLiteral("Open"));
    EXPECT_EQ(vcl::Hint(other.ToolOpen), QStringLiteral("Open a file"));
}

TEST_F(EditorTest, MenuAndVariableNodesAreRenamedWithF2ButTheirRootsAreNot)
{
    TFixtureForm other;
    // Placed clear of the fixture's other controls, so the click reaches the label.
    other.Label10->setGeometry(0, 450, 80, 20);
    other.Label10->raise();
    other.move(0, 0);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // A click on another window turns the editor's trees to that window.
    click(other.Label10);
    ASSERT_EQ(editor->LabelClassID->text(), QStringLiteral("Label10"));
    ASSERT_EQ(treeTexts(editor->MenuTree).value(0), QStringLiteral("MainMenu1"));
    ASSERT_EQ(treeTexts(editor->VarTree), (QStringList{"MyVars1", " v0", " v1"}));

    focusEditor();
    editor->PageControl->setCurrentWidget(editor->TabSheet2);
    QTreeWidgetItem* menuRoot = editor->MenuTree->topLevelItem(0);
    editor->MenuTree->setFocus();
    editor->MenuTree->setCurrentItem(menuRoot);
    // F2 on a root node must open no line edit, so none is found inside the tree.
    QTest::keyClick(editor->MenuTree, Qt::Key_F2);
    EXPECT_EQ(editor->MenuTree->findChild<QLineEdit*>(), nullptr) << "a menu's root node opened an editor";
    renameWithF2(editor->MenuTree, menuRoot->child(0), QStringLiteral("Datei"));
    EXPECT_EQ(other.FileItem->Caption(), QStringLiteral("Datei"));
    EXPECT_EQ(menuRoot->child(0)->text(0), QStringLiteral("Datei"));

    editor->PageControl->setCurrentWidget(editor->TabSheet3);
    QTreeWidgetItem* varsRoot = editor->VarTree->topLevelItem(0);
    // The text is trimmed at both ends and its '|' removed, which leaves "Wert  eins" with the two
    // inner spaces.
    renameWithF2(editor->VarTree, varsRoot->child(0), QStringLiteral("  Wert | eins  "));
    EXPECT_EQ(other.MyVars1->Strings(), (QStringList{"Wert  eins", "v1"}));
    // F2 on the variable list's root node must leave its name as it is.
    editor->VarTree->setCurrentItem(varsRoot);
    QTest::keyClick(editor->VarTree, Qt::Key_F2);
    EXPECT_EQ(editor->VarTree->findChild<QLineEdit*>(), nullptr) << "a variable list's root node opened an editor";
    EXPECT_EQ(varsRoot->text(0), QStringLiteral("MyVars1"));

    // The search's menu tree edits the same way.
    editor->PageControl->setCurrentWidget(editor->TabSheet1);
    click(editor->SpbDoSearch);
    TypeText(editor->EditSearch, QStringLiteral("open"));
    QTest::keyClick(editor->EditSearch, Qt::Key_Return);
    ASSERT_EQ(treeTexts(editor->SuchMenu), (QStringList{"MainMenu1", " Open"}));
    // An emptied menu caption is stored as "<Empty>", also when renamed from the search's menu
    // tree.
    renameWithF2(editor->SuchMenu, editor->SuchMenu->topLevelItem(0)->child(0), QString());
    EXPECT_EQ(other.OpenItem->Caption(), QStringLiteral("<Empty>"));

    // One row per changed component, in the order each was first changed.
    EXPECT_EQ(
        rowTexts(),
        (QStringList{"FixtureForm|TMenuItem|FileItem|Datei|||1|", "FixtureForm|TMyVars|MyVars1|||Wert  eins;v1;|1|",
                     "FixtureForm|TMenuItem|OpenItem|<Empty>|||1|"}));
}

TEST_F(EditorTest, SpeedButtonsAndToolBarsArePickedByClickWithoutActing)
{
    TFixtureForm other;
    // Placed clear of the fixture's other controls and raised, so clicks reach the speed button
    // and the tool bar.
    other.SpeedButton1->setGeometry(320, 450, 80, 24);
    other.ToolBar1->setGeometry(0, 380, 300, 30);
    for (QWidget* w : QList<QWidget*>{other.SpeedButton1, other.ToolBar1})
        w->raise();
    other.move(0, 0);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    int pressed = 0;
    // Counts any press of these three buttons, which picking must not cause.
    for (QToolButton* b : QList<QToolButton*>{other.SpeedButton1, other.ToolOpen, other.ToolSave})
        QObject::connect(b, &QToolButton::clicked, [&pressed] { ++pressed; });

    click(other.SpeedButton1);
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TSpeedButton"));
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("SpeedButton1"));
    EXPECT_EQ(editor->LabelClassForm->text(), QStringLiteral("FixtureForm"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSimple);
    // A speed button loads on the simple page with its caption, like a label.
    EXPECT_EQ(editor->NewCaption->text(), QStringLiteral("orig"));

    // A button of a tool bar stands for the whole bar, a row per button.
    other.ToolSave->setToolTip(QStringLiteral("Keep it"));
    ASSERT_FALSE(other.ToolSave->geometry().isEmpty());
    click(other.ToolSave);
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TToolBar"));
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("ToolBar1"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageLists);
    // One entry per button. A button with a hint shows it in braces after its caption, as in
    // "b1{Keep it}".
    ASSERT_EQ(editor->Liste->count(), 2);
    EXPECT_EQ(editor->Liste->item(0)->text(), QStringLiteral("b0"));
    EXPECT_EQ(editor->Liste->item(1)->text(), QStringLiteral("b1{Keep it}"));
    EXPECT_EQ(pressed, 0) << "a picked button acted";
}

TEST_F(EditorTest, OnceClosedTheEditorLetsClicksAndKeysThroughAndReopenedPicksAgain)
{
    int clicks = 0;
    QObject::connect(calc->LabelDistance, &TLabel::Click, [&clicks] { ++clicks; });
    editor->close();
    ASSERT_FALSE(editor->isVisible());
    focusCalculator();

    // With the editor closed, the click reaches the label's own handler and loads nothing.
    click(calc->LabelDistance);
    EXPECT_EQ(clicks, 1) << "the label's click was still swallowed";
    EXPECT_EQ(editor->LabelClassID->text(), QString()) << "a closed editor picked the label";
    // Keys reach the spin edit again: "42" replaces its text.
    calc->SpinEditDistance->setFocus();
    calc->SpinEditDistance->selectAll();
    QTest::keyClick(calc->SpinEditDistance, Qt::Key_Backspace);
    TypeText(calc->SpinEditDistance, QStringLiteral("42"));
    EXPECT_EQ(calc->SpinEditDistance->Text(), QStringLiteral("42"));
    QTabBar* tabs = calc->PageControl1->tabBar();
    click(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(calc->PageControl1->currentIndex(), 1);
    // Back to the first tab, so the page control is as it was before the editor opens again.
    click(tabs, tabs->tabRect(0).center());

    // Ctrl+T again: edit mode is back.
    ASSERT_TRUE(translator->OpenEditor());
    focusCalculator();
    click(calc->LabelDistance);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelDistance"));
}

TEST_F(EditorTest, DeleteInTheDatabaseContextMenuRemovesTheSelectedRowOnly)
{
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    focusCalculator();
    click(calc->LabelWidth);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Breite"));
    // Two rows, so the check below can see that only the selected one goes.
    ASSERT_EQ(editor->PendingRows().size(), 2);

    editor->PageControl->setCurrentWidget(editor->TabSheet4);
    QTreeWidget* list = editor->LangList;
    QWidget* viewport = list->viewport();
    // Sends the context menu event straight to the viewport at a viewport point, then waits for
    // the editor's popup to be exposed.
    const auto openContextMenu = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return QTest::qWaitForWindowExposed(editor->PopupMenu);
    };
    // Nothing selected: Delete is there but cannot be chosen.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    // Near the bottom of the viewport, below both rows, so the menu opens with no row under it.
    ASSERT_TRUE(openContextMenu(QPoint(5, viewport->height() - 5)));
    EXPECT_FALSE(editor->popDelete->isEnabled());
    editor->PopupMenu->close();

    // The first column of the first row; the row reaches beyond the view.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    click(viewport, first.center());
    ASSERT_TRUE(list->topLevelItem(0)->isSelected())
        << first.x() << "," << first.y() << " " << first.width() << "x" << first.height() << " visible "
        << viewport->isVisible() << " " << viewport->width() << "x" << viewport->height();
    ASSERT_TRUE(openContextMenu(first.center()));
    ASSERT_TRUE(editor->popDelete->isEnabled());
    // Deleting through the menu removes only LabelWidth's companion row for LabelDistance, keeps
    // the changes flag set and leaves the calculator's preview.
    QTest::mouseClick(editor->PopupMenu, Qt::LeftButton, {},
                      editor->PopupMenu->actionGeometry(editor->popDelete).center());
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|"});
    EXPECT_TRUE(editor->DoneChanges()) << "deleting a row is not saving";
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Entfernung")) << "the preview stays";
}

TEST_F(EditorTest, FindUntranslatedListsWhatTheChosenFileLacks)
{
    // The application's title is the other key a line may carry; the
    // program's own, as it runs (an empty title would be part of every key).
    const QString title = QGuiApplication::applicationDisplayName();
    // A fixed display name, put back by the shared_ptr's deleter when the test ends, even on an
    // early return.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Focimo"));
    const std::shared_ptr<void> restoreTitle(nullptr,
                                             [title](void*) { QGuiApplication::setApplicationDisplayName(title); });
    TFixtureForm other;
    const QString path = dir.filePath(QStringLiteral("partial.ldb"));
    TLdbText text;
    // The file holds LabelDistance for this program and LabelWidth only under another program's
    // key. It also has the fixture's File item, one text for the fixture's variable list, and all
    // seven texts of the calculator's variable list.
    text.Lines = {QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"),
                  QStringLiteral("<OTHER>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|"),
                  QStringLiteral("<FOCIMO>|FixtureForm|TMenuItem|FileItem|Datei|||1|"),
                  QStringLiteral("<FOCIMO>|FixtureForm|TMyVars|MyVars1|||w0;|1|"),
                  QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TMyVars|MyVars1|||Ohne Gewähr;gut;knapp ausreichend;"
                                 "zu wenig;E-Mail;Telefon;Webseite;|1|")};
    ASSERT_TRUE(WriteLdbFile(path, text));
    focusEditor();
    chooseInFileWindow(QStringLiteral("partial.ldb"));
    // Registered before the click, because the click opens the check menu and blocks until an
    // entry is chosen.
    whenMenuShownChoose(editor->PopupCheck, editor->popNoneTrans);
    click(editor->ToolClean);

    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSearch);
    const QStringList components = treeTexts(editor->SuchTree);
    // True when the category node is found and the name appears somewhere after it in the
    // flattened tree.
    const auto listed = [&components](const char* category, const char* name) {
        const qsizetype at = components.indexOf(QString::fromLatin1(category));
        return at >= 0 && components.indexOf(u' ' + QString::fromLatin1(name), at) > at;
    };
    // LabelWidth is listed: a line under another program's key does not count as translated.
    EXPECT_TRUE(listed("TLabel", "LabelWidth")) << "another program's line counted";
    EXPECT_FALSE(components.contains(QStringLiteral(" LabelDistance")));
    EXPECT_FALSE(components.contains(QStringLiteral(" Label_ro1")));
    EXPECT_TRUE(listed("TLabelEdEdit", "LabeledEdit1")) << components.join(u',').toStdString();
    EXPECT_TRUE(listed("TSpeedButton", "SpeedButton1"));
    // File has a line, so only Open under MainMenu1 and Copy under PopupMenu1 are listed.
    EXPECT_EQ(treeTexts(editor->SuchMenu), (QStringList{"MainMenu1", " Open", "PopupMenu1", " Copy"}));
    // The fixture's two texts against one in the file: not translated; the
    // calculator's seven texts are.
    EXPECT_EQ(treeTexts(editor->SuchVars), (QStringList{"MyVars1", " v0", " v1"}));

    // A listed component loads with a double click.
    const QList<QTreeWidgetItem*> nodes = editor->SuchTree->findItems(QStringLiteral("LabelWidth"),
                                                                      Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(nodes.size(), 1);
    editor->SuchTree->scrollToItem(nodes.first());
    const QPoint at = editor->SuchTree->visualRect(editor->SuchTree->indexFromItem(nodes.first())).center();
    // What a double click delivers: a click, then the double click and its
    // release.
    QTest::mouseClick(editor->SuchTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(editor->SuchTree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(editor->SuchTree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelWidth"));
    EXPECT_EQ(editor->NewCaption->text(), QStringLiteral("Scene &Width"));
}

TEST_F(EditorTest, CleanAsksForEachEntryWithoutItsComponentAndRemovesTheConfirmedOnes)
{
    const QString path = dir.filePath(QStringLiteral("old.ldb"));
    TLdbText text;
    text.Encoding = TLdbEncoding::Utf16LE;
    text.Lines = {QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"),
                  QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelGone|weg|||1|"),
                  QStringLiteral("<OTHER>|VodiDivovavezoForm|TLabel|LabelGone|fremd|||1|"),
                  QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TButton|LabelWidth|Knopf|||1|"),
                  QStringLiteral("<FOCIMO>|RemovedForm|TLabel|Label1|alt|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, text));
    QStringList asked;
    // Yes for the gone label and the gone window, No for the class that changed.
    std::function<void()> answerNext = [&] {
        WhenModalShown([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            asked << box->text();
            if (asked.size() < 3)
                answerNext();
            QAbstractButton* answer = box->button(box->text().contains(QStringLiteral("TButton")) ? QMessageBox::No :
                                                                                                    QMessageBox::Yes);
            ASSERT_NE(answer, nullptr);
            QTest::mouseClick(answer, Qt::LeftButton, {}, answer->rect().center());
        });
    };
    focusEditor();
    // The first question handler is registered only once the file window is up, so the file window
    // is not taken for a question.
    WhenModalShown([&](QWidget* window) {
        auto* f = qobject_cast<TLumFileDialogForm*>(window);
        ASSERT_NE(f, nullptr);
        answerNext();
        f->editFileName->selectAll();
        QTest::keyClick(f->editFileName, Qt::Key_Backspace);
        TypeText(f->editFileName, QStringLiteral("old.ldb"));
        QTest::mouseClick(f->btnOk, Qt::LeftButton, {}, f->btnOk->rect().center());
    });
    whenMenuShownChoose(editor->PopupCheck, editor->popCleanDB);
    click(editor->ToolClean);

    // Three questions, one for each of this program's lines that lack a component; the first asked
    // is about the removed window.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Unable to find component in form"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("RemovedForm")));
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Remove entry from database")));
    TLdbText cleaned;
    ASSERT_TRUE(ReadLdbFile(path, cleaned));
    EXPECT_EQ(cleaned.Encoding, TLdbEncoding::Utf16LE);
    EXPECT_EQ(cleaned.Lines, (QStringList{text.Lines[0], text.Lines[2], text.Lines[3]}))
        << cleaned.Lines.join(u'\n').toStdString() << "\nasked:\n"
        << asked.join(u'\n').toStdString();
}

TEST_F(EditorTest, TheWindowsPopUpOpensAnotherWindowAndClosesTheOneOpenedBefore)
{
    TFixtureForm fixture;
    // A plain window named "Form", as a second window the menu can offer.
    TForm plain;
    plain.setObjectName(QStringLiteral("Form"));
    focusEditor();
    click(editor->OpenFormBtn);
    QMenu* menu = editor->popFormSelect;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The menu lists VodiDivovavezoForm, FixtureForm and Form in that order; the calculator,
    // already shown, is disabled.
    EXPECT_EQ(menuTexts(menu, false), QStringList{"VodiDivovavezoForm"}) << "a shown window cannot be chosen";
    EXPECT_EQ(menuTexts(menu, true), (QStringList{"FixtureForm", "Form"}));
    // Action 1 is FixtureForm.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
    EXPECT_TRUE(fixture.isVisible());

    focusEditor();
    click(editor->OpenFormBtn);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // FixtureForm is now shown, so only Form can be chosen.
    EXPECT_EQ(menuTexts(menu, true), QStringList{"Form"});
    // Action 2 is Form; opening it closes the fixture window opened before.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    EXPECT_FALSE(fixture.isVisible()) << "the window opened before stays open";
    EXPECT_TRUE(plain.isVisible());

    // Forbidden windows are not offered.
    editor->ForbiddenForms = {QStringLiteral(" tfixtureform ")};
    focusEditor();
    click(editor->OpenFormBtn);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menuTexts(menu, true) + menuTexts(menu, false), (QStringList{"VodiDivovavezoForm", "Form"}));
    menu->close();

    editor->close();
    // Closing the editor also closes the window it opened, but not the calculator.
    EXPECT_FALSE(plain.isVisible()) << "closing the editor leaves the window it opened";
    EXPECT_TRUE(calc->isVisible());
}

TEST_F(EditorTest, CtrlTOpensTheEditorInTheDesktopsLanguage)
{
    // Closed so that Ctrl+T opens it anew with the German default locale.
    editor->close();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    focusCalculator();
    int starts = 0;
    int closes = 0;
    translator->OnStart = [&starts](QObject*) { ++starts; };
    translator->OnClose = [&closes](QObject*) { ++closes; };
    QString openText;
    // Reads the Open button's text shortly after Ctrl+T, then closes the editor so its loop ends
    // and keyClick returns.
    QTimer::singleShot(200, [&] {
        openText = editor->isVisible() ? editor->ToolOpen->text() : QStringLiteral("not open");
        editor->close();
    });
    QTest::keyClick(calc.get(), Qt::Key_T, Qt::ControlModifier);
    // Waits up to about five seconds for the close to be reported.
    for (int i = 0; i < 100 && closes == 0; ++i)
        QTest::qWait(50);
    EXPECT_EQ(closes, 1);
    // English is put back before the checks, so later tests are not opened in German.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(openText, QString::fromUtf8("Öffnen"));

    // Without Ctrl, T must not start the editor again.
    QTest::keyClick(calc.get(), Qt::Key_T);
    QTest::qWait(50);
    EXPECT_EQ(starts, 1) << "T alone does nothing";
}

// Enter in the save dialog saves once: the key's release, which comes
// after the dialog has gone, does not accept the caption again, so no row
// is left pending and closing the editor reminds of nothing.
TEST_F(EditorTest, EnterInTheSaveDialogSavesOnceAndLeavesNothingPending)
{
    TLumFileDialog::SetChoice(TFileDialogChoice::Desktop);
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    ASSERT_EQ(editor->PendingRows().size(), 1);
    // The caption field holds the focus, which is where the key's release would land after the
    // dialog closes.
    ASSERT_EQ(editor->focusWidget(), editor->NewCaption);

    enterInDesktopDialog(QStringLiteral("entered"));
    click(editor->ToolSave);
    // Sent after the click returns, when the dialog is gone; processEvents delivers it before the
    // checks.
    keyUp(Qt::Key_Return);
    QApplication::processEvents();

    TLdbText saved;
    ASSERT_TRUE(ReadLdbFile(dir.filePath(QStringLiteral("entered.ldb")), saved));
    EXPECT_EQ(saved.Lines, QStringList{"<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"});
    // No row may be pending after the save.
    EXPECT_EQ(rowTexts(), QStringList()) << "the Database tab holds a row again";
    EXPECT_FALSE(editor->PageControl->isTabVisible(3));
    EXPECT_FALSE(editor->DoneChanges());
    // Closing puts up no reminder, since nothing is pending.
    EXPECT_EQ(boxesDuring([this] { editor->close(); }), QStringList()) << "the reminder came up";

    // Typing in the field still accepts after every key.
    ASSERT_TRUE(translator->OpenEditor());
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Abstand"));
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|"});
}

// Saving into a file that exists merges into it, and the one question
// asked says so, in the editor's language; No leaves file and rows alone.
TEST_F(EditorTest, SavingIntoAnExistingFileAsksToMergeNeverToReplace)
{
    TLumFileDialog::SetChoice(TFileDialogChoice::Desktop);
    const QString path = dir.filePath(QStringLiteral("de.ldb"));
    TLdbText start;
    start.Lines = {QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, start));
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));

    // Switches the editor's own texts to German, so the question is asked in German.
    editor->SetEditorLanguage(true);
    enterInDesktopDialog(QStringLiteral("de"));
    // No leaves both the file and the pending row as they were.
    QStringList asked = boxesDuring([this] { click(editor->ToolSave); }, QMessageBox::No);
    ASSERT_EQ(asked.size(), 1) << asked.join(u'/').toStdString();
    EXPECT_TRUE(asked.first().contains(QString::fromUtf8("Änderungen in diese Datei einfügen")))
        << asked.first().toStdString();
    TLdbText kept;
    ASSERT_TRUE(ReadLdbFile(path, kept));
    EXPECT_EQ(kept.Lines, start.Lines);
    EXPECT_EQ(editor->PendingRows().size(), 1);

    // Back to English, so the second question can be read in English.
    editor->SetEditorLanguage(false);
    enterInDesktopDialog(QStringLiteral("de"));
    asked = boxesDuring([this] { click(editor->ToolSave); }, QMessageBox::Yes);
    ASSERT_EQ(asked.size(), 1) << asked.join(u'/').toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("merged into it"))) << asked.first().toStdString();
    EXPECT_FALSE(asked.first().contains(QStringLiteral("replace it"))) << asked.first().toStdString();
    TLdbText merged;
    ASSERT_TRUE(ReadLdbFile(path, merged));
    // The merge keeps the file's existing line and adds the label's line after it.
    EXPECT_EQ(merged.Lines,
              (QStringList{start.Lines.first(), "<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"}));
    EXPECT_FALSE(editor->DoneChanges());
}

// Unless told otherwise the save dialog opens in the user's own language
// folder, made when missing; a bare name is saved there.
TEST_F(EditorTest, TheSaveDialogOpensInTheUsersLanguageFolder)
{
    TLumFileDialog::SetChoice(TFileDialogChoice::Desktop);
    // An empty initial folder lets the dialog choose its default folder.
    editor->SaveDialog->SetInitialDir(QString());
    // The language folder is derived from XDG_DATA_HOME. It must not exist yet, so the check that
    // it is made when missing means something.
    const QString mine = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/focimo/user/Languages");
    ASSERT_FALSE(QFileInfo::exists(mine));
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));

    QString openedIn;
    enterInDesktopDialog(QStringLiteral("mine"), &openedIn);
    // "mine" has no extension and is saved as mine.ldb in the language folder.
    click(editor->ToolSave);
    EXPECT_EQ(openedIn, mine);
    EXPECT_TRUE(QFileInfo(mine + QStringLiteral("/mine.ldb")).isFile());
    EXPECT_EQ(editor->SaveDialog->InitialDir(), QString()) << "the setting is left as it was";
}

} // namespace

// Save with no row translated asks first, No writes nothing and opens no
// file dialog; the dialogs' filter is named in the editor's language.
TEST_F(EditorTest, SavingNoRowAsksFirstAndTheFilterSpeaksTheEditorsLanguage)
{
    ASSERT_TRUE(editor->PendingRows().isEmpty());
    const QString path = dir.filePath(QStringLiteral("empty.ldb"));
    QStringList asked;
    bool fileDialog = false;
    QTimer poll;
    // Polls every 10 ms: each box is answered No, and a file window, if one came up, would be
    // filled in with the empty file's path and accepted, which the checks below detect.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            asked << box->text();
            box->button(QMessageBox::No)->click();
        } else if (auto* form = qobject_cast<TLumFileDialogForm*>(modal); form && form->isVisible()) {
            // Without the question the empty file would be chosen here.
            fileDialog = true;
            form->editFileName->setText(path);
            QTest::mouseClick(form->btnOk, Qt::LeftButton, {}, form->btnOk->rect().center());
        }
    });
    poll.start(10);
    focusEditor();
    click(editor->ToolSave);
    // Lets a box or window that comes up just after the click be seen before the poll stops.
    QTest::qWait(50);
    poll.stop();
    // One question, answered No; no file window opened and no file was written.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("No row is translated"))) << asked[0].toStdString();
    EXPECT_FALSE(fileDialog);
    EXPECT_FALSE(QFileInfo::exists(path));

    // In German the filter says "Sprachdateien".
    editor->SetEditorLanguage(true);
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    ASSERT_EQ(editor->PendingRows().size(), 1);
    chooseInFileWindow(QStringLiteral("de"));
    click(editor->ToolSave);
    // The filter name is read after the save has set it on the dialog.
    EXPECT_TRUE(editor->SaveDialog->Filter().startsWith(QStringLiteral("Sprachdateien (*.ldb)")))
        << editor->SaveDialog->Filter().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("de.ldb"))));
    // Back to English for the tests that follow.
    editor->SetEditorLanguage(false);
}
