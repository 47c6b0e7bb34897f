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
#include "tests/support/TestSupport.h"
#include "translation/ClassCatalogue.h"
#include "translation/LanguageFile.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"
#include "translation/SaveLock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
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

QStringList treeTexts(const QTreeWidget* tree)
{
    QStringList out;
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

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TLumFileDialog::SetChoice(TFileDialogChoice::OwnWindow);
        calc = std::make_unique<TVodiDivovavezoForm>();
        calc->move(0, 0);
        calc->show();
        translator = calc->LumTranslator1;
        editor = translator->Transform();
        ASSERT_TRUE(translator->OpenEditor());
        ASSERT_TRUE(editor->isVisible());
        editor->OpenDialog->SetInitialDir(dir.path());
        editor->SaveDialog->SetInitialDir(dir.path());
        focusCalculator();
    }
    void TearDown() override
    {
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
    static void click(QWidget* w, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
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
        WhenModalShown([name](QWidget* window) {
            auto* f = qobject_cast<TLumFileDialogForm*>(window);
            ASSERT_NE(f, nullptr);
            f->editFileName->selectAll();
            QTest::keyClick(f->editFileName, Qt::Key_Backspace);
            TypeText(f->editFileName, name);
            QTest::mouseClick(f->btnOk, Qt::LeftButton, {}, f->btnOk->rect().center());
        });
    }
    // What an in-place edit of a node leaves when it ends.
    static void renameNode(QTreeWidget* tree, QTreeWidgetItem* node, const QString& text)
    {
        tree->setCurrentItem(node);
        ASSERT_TRUE(node->flags() & Qt::ItemIsEditable);
        node->setText(0, text);
    }
    QStringList rowTexts() const
    {
        QStringList rows;
        for (const TLangRow& r : editor->PendingRows())
            rows << QStringList{r.FormID, r.Class, r.ID, r.Caption, r.Hint, r.Items, r.CharSet, r.HelpID}.join(u'|');
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<TVodiDivovavezoForm> calc;
    TLumTranslator* translator = nullptr;
    TLumTranslatorForm* editor = nullptr;
};

TEST_F(EditorTest, AClickedLabelIsLoadedNotClickedAndTypingPreviewsAndAcceptsOneRow)
{
    int clicks = 0;
    QObject::connect(calc->LabelDistance, &TLabel::Click, [&clicks] { ++clicks; });
    click(calc->LabelDistance);
    EXPECT_EQ(clicks, 0) << "the label's own click action ran";
    EXPECT_EQ(editor->LabelClassID->text(), QStringLiteral("LabelDistance"));
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TLabel"));
    EXPECT_EQ(editor->LabelClassForm->text(), QStringLiteral("VodiDivovavezoForm"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSimple);
    EXPECT_EQ(editor->NewCaption->text(), QStringLiteral("Distance to object"));
    EXPECT_FALSE(editor->BtnSaveCapHint->isEnabled());

    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Abstand;|"));
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Abstand;|")) << "live preview as typed";
    EXPECT_TRUE(editor->PageControl->isTabVisible(3)) << "the Database tab shows";
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|||1|"})
        << "auto accept after each key, one row, separators stripped";

    // Auto accept off: typing previews but adds nothing until Accept.
    click(editor->AutoAccept);
    EXPECT_FALSE(editor->AutoAccept->isChecked());
    retype(editor->NewHint, QStringLiteral("Tip"));
    EXPECT_EQ(calc->LabelDistance->toolTip(), QStringLiteral("Tip"));
    EXPECT_EQ(editor->PendingRows().constFirst().Hint, QString());
    click(editor->BtnSaveCapHint);
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Abstand|Tip||1|"});

    click(editor->BtnCapHintUndo);
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Distance to object"));
    EXPECT_TRUE(editor->DoneChanges());
}

TEST_F(EditorTest, KeysAndClicksDoNotReachTheCalculatorWhileTheEditorIsOpen)
{
    const QString before = calc->SpinEditDistance->Text();
    calc->SpinEditDistance->setFocus();
    for (char c : {'9', '9', '9'})
        QTest::keyClick(calc->SpinEditDistance, c);
    QTest::keyClick(calc->SpinEditDistance, Qt::Key_Up);
    EXPECT_EQ(calc->SpinEditDistance->Text(), before);

    // The page control is loaded and, browsing on, the click switches pages.
    QTabBar* tabs = calc->PageControl1->tabBar();
    ASSERT_EQ(calc->PageControl1->currentIndex(), 0);
    click(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(editor->LabelClassName->text(), QStringLiteral("TPageControl"));
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageLists);
    EXPECT_EQ(calc->PageControl1->currentIndex(), 1);
    editor->AllowPageControlBrowse = false;
    click(tabs, tabs->tabRect(0).center());
    EXPECT_EQ(calc->PageControl1->currentIndex(), 1) << "browsing off: the page stays";

    // Closed, the editor leaves the calculator alone again.
    editor->close();
    calc->PageControl1->setCurrentIndex(0);
    focusCalculator();
    EXPECT_FALSE(editor->EditModus());
}

TEST_F(EditorTest, ReadOnlyComponentsShowTheReadOnlyPageAndAreNotListed)
{
    auto* page = qobject_cast<QWidget*>(calc->LabelDistance->parent());
    auto* ro = new TLabel(page);
    ro->setObjectName(QStringLiteral("Label_ro1"));
    ro->setText(QStringLiteral("fixed"));
    ro->setGeometry(0, 0, 60, 14);
    ro->show();
    editor->FindAllControls(calc.get());
    const QStringList listed = treeTexts(editor->Objekte);
    EXPECT_TRUE(listed.contains(QStringLiteral(" LabelDistance")));
    EXPECT_FALSE(listed.contains(QStringLiteral(" Label_ro1")));

    click(ro);
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageReadOnly);
    EXPECT_EQ(editor->LabelClassID->text(), QString());
    EXPECT_EQ(ro->text(), QStringLiteral("fixed"));
}

TEST_F(EditorTest, SaveReplacesTheComponentsLineInTheFilesOwnEncodingAndKeepsTheRest)
{
    const QString path = dir.filePath(QStringLiteral("de.ldb"));
    TLdbText start;
    start.Encoding = TLdbEncoding::Utf16LE;
    start.Lines = {QStringLiteral("<OTHER>|VodiDivovavezoForm|TLabel|LabelDistance|fremd|||1|"), QString(),
                   QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|alt|||1|"),
                   QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelWidth|Breite|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, start));

    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    ASSERT_EQ(editor->PendingRows().size(), 1);

    chooseInFileWindow(QStringLiteral("de"));
    click(editor->ToolSave);
    TLdbText saved;
    ASSERT_TRUE(ReadLdbFile(path, saved));
    EXPECT_EQ(saved.Encoding, TLdbEncoding::Utf16LE);
    QStringList expected = start.Lines;
    expected[2] = QStringLiteral("<FOCIMO>|VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|");
    EXPECT_EQ(saved.Lines, expected);
    EXPECT_TRUE(editor->PendingRows().isEmpty());
    EXPECT_FALSE(editor->PageControl->isTabVisible(3));
    EXPECT_FALSE(editor->DoneChanges());

    // The next start shows the saved text.
    calc->LabelDistance->setText(QStringLiteral("Distance to object"));
    ASSERT_TRUE(translator->SetLanguage(path));
    EXPECT_EQ(calc->LabelDistance->text(), QStringLiteral("Entfernung"));
}

TEST_F(EditorTest, AFailedSaveKeepsTheRowsForTheNextTry)
{
    // Its lock cannot be taken where a folder stands in its place.
    const QString path = dir.filePath(QStringLiteral("blocked.ldb"));
    ASSERT_TRUE(QDir().mkdir(ldb::SaveLock::LockFileName(path)));
    click(calc->LabelDistance);
    focusEditor();
    retype(editor->NewCaption, QStringLiteral("Entfernung"));
    QString reported;
    editor->OnTransFormError = [&reported](const QString& text) { reported = text; };

    chooseInFileWindow(QStringLiteral("blocked.ldb"));
    QTimer::singleShot(0, [] {
        WhenModalShown([](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr) << "the failure is shown";
            box->accept();
        });
    });
    click(editor->ToolSave);
    EXPECT_TRUE(reported.startsWith(QStringLiteral("ERROR Save: "))) << reported.toStdString();
    EXPECT_EQ(rowTexts(), QStringList{"VodiDivovavezoForm|TLabel|LabelDistance|Entfernung|||1|"});
    EXPECT_TRUE(editor->DoneChanges());
    EXPECT_FALSE(QFileInfo::exists(path));

    // Once the way is free the same rows are saved.
    ASSERT_TRUE(QDir().rmdir(ldb::SaveLock::LockFileName(path)));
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
    WhenModalShown([&reminder](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        reminder = box->text();
        chooseInFileWindow(QStringLiteral("other.ldb"));
        box->accept();
    });
    click(editor->ToolOpen);
    EXPECT_EQ(reminder, QStringLiteral("Several changes are made to the language list\r\nDont forget to save..."));
    EXPECT_EQ(calc->LabelWidth->text(), QStringLiteral("Breite"));
    EXPECT_EQ(editor->PendingRows().size(), 1);
}

TEST_F(EditorTest, SearchFindsTextsAndAnEmptySearchOnlyBeeps)
{
    TFixtureForm other;
    other.FileItem->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    other.FileItem->AddItem(QStringLiteral("SaveItem"), QStringLiteral("&Save distance"));
    other.MyVars1->SetStrings({QStringLiteral("far distance"), QStringLiteral("near")});
    focusEditor();
    click(editor->SpbDoSearch);
    EXPECT_EQ(editor->Notebook1->currentIndex(), catalogue::PageSearch);

    testsupport::BeepCounter beeps;
    click(editor->ToolSearch);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(editor->SuchTree->topLevelItemCount(), 0);

    TypeText(editor->EditSearch, QStringLiteral("DISTANCE"));
    QTest::keyClick(editor->EditSearch, Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 1);
    const QStringList found = treeTexts(editor->SuchTree);
    EXPECT_TRUE(found.contains(QStringLiteral("TLabel"))) << found.join(u',').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral(" LabelDistance")));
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
    other.ToolBar1->Buttons(1)->setToolTip(QStringLiteral("secret"));
    other.LabelRo->setText(QStringLiteral("read only orig"));
    focusEditor();
    click(editor->SpbDoSearch);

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
        other.StaticText1->setText(QString::fromUtf8(c.caption));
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
    other.FileItem->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    other.FileItem->AddItem(QStringLiteral("CloseItem"), QStringLiteral("&Close"));
    other.FileItem->AddItem(QStringLiteral("Hidden_ro"), QStringLiteral("Hidden"));
    other.FileItem->AddItem(QStringLiteral("After"), QStringLiteral("After"));
    editor->FindAllControls(&other);
    EXPECT_EQ(treeTexts(editor->MenuTree),
              (QStringList{"MainMenu1", " File", "  Open", "  Close", "PopupMenu1", " Copy"}));
    EXPECT_TRUE(editor->PageControl->isTabVisible(1));
    EXPECT_EQ(treeTexts(editor->VarTree), (QStringList{"MyVars1", " v0", " v1"}));

    // Renaming a node renames the item and stores a row.
    focusEditor();
    editor->PageControl->setCurrentWidget(editor->TabSheet2);
    renameNode(editor->MenuTree, editor->MenuTree->topLevelItem(0)->child(0)->child(0), QStringLiteral(" Öffnen; "));
    EXPECT_EQ(other.OpenItem->Caption(), QStringLiteral("Öffnen"));
    EXPECT_EQ(rowTexts(), QStringList{"FixtureForm|TMenuItem|OpenItem|Öffnen|||1|"});

    // A variable text likewise.
    editor->PageControl->setCurrentWidget(editor->TabSheet3);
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
    editor->Liste->item(1)->setText(QStringLiteral("  "));
    EXPECT_EQ(editor->Liste->item(1)->text(), QStringLiteral("<Empty>"));
    EXPECT_EQ(other.ComboBox1->itemText(1), QStringLiteral("<Empty>"));
    EXPECT_EQ(editor->PendingRows().constLast().Items, QStringLiteral("i0;<Empty>;i2;i3;i4;"));

    editor->EditComponent(other.ToolBar1);
    ASSERT_EQ(editor->LabelClassName->text(), QStringLiteral("TToolBar"));
    editor->Liste->item(0)->setText(QStringLiteral("Open{Open a file}"));
    EXPECT_EQ(other.ToolOpen->Caption(), QStringLiteral("Open"));
    EXPECT_EQ(vcl::Hint(other.ToolOpen), QStringLiteral("Open a file"));
}

TEST_F(EditorTest, CtrlTOpensTheEditorInTheDesktopsLanguage)
{
    editor->close();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    focusCalculator();
    int starts = 0;
    int closes = 0;
    translator->OnStart = [&starts](QObject*) { ++starts; };
    translator->OnClose = [&closes](QObject*) { ++closes; };
    QString openText;
    QTimer::singleShot(200, [&] {
        openText = editor->isVisible() ? editor->ToolOpen->text() : QStringLiteral("not open");
        editor->close();
    });
    QTest::keyClick(calc.get(), Qt::Key_T, Qt::ControlModifier);
    for (int i = 0; i < 100 && closes == 0; ++i)
        QTest::qWait(50);
    EXPECT_EQ(closes, 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(openText, QString::fromUtf8("Öffnen"));

    QTest::keyClick(calc.get(), Qt::Key_T);
    QTest::qWait(50);
    EXPECT_EQ(starts, 1) << "T alone does nothing";
}

} // namespace
