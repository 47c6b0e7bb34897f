// Applying language files to open windows, read back as a user sees them.
#include "tests/translation/FixtureForm.h"

#include "customisation/LumCustom.h"
#include "platform/vcl/Component.h"
#include "translation/LanguageFile.h"
#include "translation/LumTranslator.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every line the tests build starts with this ident; the translator is told it is the program's
// own, so lines carrying another ident are skipped unless they name the application's display
// title (see WhichLinesApply).
const QString kIdent = QStringLiteral("<FOCIMO>");

class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TFixtureForm>();
        form->show();
        // The translator is created after the form exists and is shown, with the form passed as
        // its constructor argument.
        translator = std::make_unique<TLumTranslator>(form.get());
        translator->SetProgramIdent(kIdent);
    }

    // Writes lines as the editor does (ANSI, CR LF) and applies the file.
    bool apply(const QStringList& lines, const QString& name = QStringLiteral("test.ldb"))
    {
        // Each call writes into the same temporary folder, so a second apply with the default name
        // overwrites the first file before it is applied.
        const QString path = dir.filePath(name);
        TLdbText text;
        text.Lines = lines;
        // A failed write is reported but does not stop the test; SetLanguage still runs on
        // whatever is at the path, and its result is returned.
        EXPECT_TRUE(WriteLdbFile(path, text));
        return translator->SetLanguage(path);
    }

    static QString line(const QString& cls, const QString& id, const QString& caption, const QString& hint = {},
                        const QString& items = {}, const QString& tail = QStringLiteral("1|"))
    {
        // Fields in order: ident, form class, component class, component name, caption, hint,
        // items, tail. As the first test's checks show, the tail's first field is read as the font
        // charset and the rest, '|' included, as the help keyword. For example, "204|topic|x"
        // gives charset 204 and keyword "topic|x".
        return QStringList{kIdent, QStringLiteral("FixtureForm"), cls, id, caption, hint, items, tail}.join(u'|');
    }

    QTemporaryDir dir;
    std::unique_ptr<TFixtureForm> form;
    std::unique_ptr<TLumTranslator> translator;
};

struct SimpleCase {
    const char* cls;
    const char* id;
};

QString captionOf(QObject* c)
{
    // Reads back the text each widget kind shows; "?" for any other kind makes a wrong component
    // fail the comparison instead of crashing.
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c))
        return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(c))
        return e->text();
    return QStringLiteral("?");
}

TEST_F(ApplyTest, StandardTextsReachEverySimpleClass)
{
    // Each case's component must exist on the fixture form by this name and class, or the ASSERT
    // inside the loop stops the test.
    const SimpleCase cases[] = {
        {"TLabel", "Label1"},       {"TButton", "Button1"},           {"TBitBtn", "BitBtn1"},
        {"TCheckBox", "CheckBox1"}, {"TRadioButton", "RadioButton1"}, {"TGroupBox", "GroupBox1"},
        {"TEdit", "Edit1"},         {"TStaticText", "StaticText1"},   {"TSpeedButton", "SpeedButton1"},
        {"TXiButton", "XiButton1"}};
    QStringList lines;
    for (const SimpleCase& c : cases)
        lines << line(QString::fromLatin1(c.cls), QString::fromLatin1(c.id),
                      QStringLiteral("New ") + QLatin1String(c.id), QStringLiteral("Tip"), {},
                      QStringLiteral("204|topic|x"));
    // Every line carries the same hint and tail, so each class is checked for caption, tooltip,
    // shown hint, charset 204 and keyword help.
    ASSERT_TRUE(apply(lines));
    for (const SimpleCase& c : cases) {
        SCOPED_TRACE(c.id);
        QObject* comp = vcl::FindComponent(form.get(), QString::fromLatin1(c.id));
        ASSERT_NE(comp, nullptr);
        EXPECT_EQ(captionOf(comp), QStringLiteral("New ") + QLatin1String(c.id));
        EXPECT_EQ(qobject_cast<QWidget*>(comp)->toolTip(), QStringLiteral("Tip"));
        EXPECT_TRUE(vcl::ShowHint(comp));
        EXPECT_EQ(vcl::FontCharset(comp), 204);
        EXPECT_EQ(vcl::HelpKeyword(comp), QStringLiteral("topic|x"));
        EXPECT_EQ(vcl::HelpType(comp), vcl::htKeyword);
    }
    // Names are matched whole: the entry for "Label1" must not also reach "Label10", although that
    // name starts with "Label1".
    EXPECT_EQ(form->Label10->text(), QStringLiteral("orig")) << "Label1's entry must not reach Label10";
}

TEST_F(ApplyTest, BlankCaptionKeepsTextButClearsHintWhilePanelsTakeIt)
{
    // The label starts with an old tip and its hint on, so the blank-caption line can be seen to
    // clear both.
    form->Label1->setToolTip(QStringLiteral("old tip"));
    vcl::SetShowHint(form->Label1, true);
    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral(" \t ")),
                       line(QStringLiteral("TLabel"), QStringLiteral("Label10"), QStringLiteral("\u00A0")),
                       line(QStringLiteral("TPanel"), QStringLiteral("Panel1"), QString(), QStringLiteral("panel tip")),
                       line(QStringLiteral("TgradientPanel"), QStringLiteral("GradientPanel1"), QStringLiteral("Title"),
                            QStringLiteral("own tip"))}));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("orig"));
    EXPECT_EQ(form->Label1->toolTip(), QString());
    EXPECT_FALSE(vcl::ShowHint(form->Label1));
    // A no-break space is neither a blank nor a control character, so it replaces the text while "
    // \t " does not.
    EXPECT_EQ(form->Label10->text(), QStringLiteral("\u00A0")) << "only blanks and control characters are blank";

    // A panel takes an empty caption as it stands, unlike a label.
    EXPECT_EQ(form->Panel1->Caption(), QString());
    EXPECT_EQ(form->Panel1->toolTip(), QStringLiteral("panel tip"));
    EXPECT_TRUE(vcl::ShowHint(form->Panel1));

    EXPECT_EQ(form->GradientPanel1->Caption(), QStringLiteral("Title"));
    // The gradient panel's hint goes to its own PanelHint; "TgradientPanel", spelled with a small
    // g, still has to match its class.
    EXPECT_EQ(form->GradientPanel1->PanelHint(), QStringLiteral("own tip"));
    EXPECT_EQ(form->GradientPanel1->toolTip(), QString()) << "the common hint stays untouched";
}

TEST_F(ApplyTest, ListsAreReplacedItemByItemKeepingCountAndSelection)
{
    ASSERT_TRUE(apply(
        {line(QStringLiteral("TComboBox"), QStringLiteral("ComboBox1"), {}, {}, QStringLiteral("A;B;C;")),
         line(QStringLiteral("TListBox"), QStringLiteral("ListBox1"), {}, {}, QStringLiteral("A;B;C;D;E;F;G;")),
         line(QStringLiteral("TCheckListBox"), QStringLiteral("CheckListBox1"), {}, {},
              QStringLiteral("A;B;C;D;E;F;G;"), QStringLiteral("161|")),
         line(QStringLiteral("TRadioGroup"), QStringLiteral("RadioGroup1"), QStringLiteral("Mode"), {},
              QStringLiteral("X;Y;")),
         line(QStringLiteral("TTabSet"), QStringLiteral("TabSet1"), {}, {}, QStringLiteral("S0;S1;S2;")),
         line(QStringLiteral("TTabControl"), QStringLiteral("TabControl1"), {}, {}, QStringLiteral("C0;")),
         line(QStringLiteral("TPageControl"), QStringLiteral("PageControl1"), {}, {}, QStringLiteral("First;Second;")),
         line(QStringLiteral("TListView"), QStringLiteral("ListView1"), {}, {}, QStringLiteral("Name;"))}));

    // The fixture's combo box holds five items, so the three given replace the first three and i3,
    // i4 stay; the count and the selection at index 3 are unchanged.
    EXPECT_EQ(form->ComboBox1->Items(), (QStringList{"A", "B", "C", "i3", "i4"}));
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 3);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("i3"));
    // Seven items given to a five-item list: the last two are dropped, and the selection at 2 is
    // kept.
    EXPECT_EQ(form->ListBox1->Items(), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(form->ListBox1->ItemIndex(), 2);
    EXPECT_EQ(form->CheckListBox1->count(), 5);
    // The tail "161|" sets the charset here while the items are replaced; the five-item count and
    // the selection at 4 are unchanged.
    EXPECT_EQ(form->CheckListBox1->ItemIndex(), 4);
    EXPECT_EQ(vcl::FontCharset(form->CheckListBox1), 161);
    EXPECT_EQ(form->RadioGroup1->Caption(), QStringLiteral("Mode"));
    // Caption and items both apply: X and Y replace the first two of three, and r2 stays.
    EXPECT_EQ(form->RadioGroup1->Items(), (QStringList{"X", "Y", "r2"}));
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    // Three tabs are given, but the tab set keeps its two, with tab 1 still selected.
    EXPECT_EQ(form->TabSet1->Tabs(), (QStringList{"S0", "S1"}));
    EXPECT_EQ(form->TabSet1->TabIndex(), 1);
    EXPECT_EQ(form->TabControl1->Tabs(), (QStringList{"C0", "t1"}));
    EXPECT_EQ(form->PageControl1->tabText(0), QStringLiteral("First"));
    // A page control's item text reaches both the tab and the page's own caption.
    EXPECT_EQ(form->PageControl1->Pages(1)->Caption(), QStringLiteral("Second"));
    EXPECT_EQ(form->ListView1->ColumnCaption(0), QStringLiteral("Name"));
    // Only the first column is named; the second keeps its fixture caption.
    EXPECT_EQ(form->ListView1->ColumnCaption(1), QStringLiteral("c1"));
}

TEST_F(ApplyTest, ColumnsAndToolButtonsTakeHintsFromBraces)
{
    // Checked beforehand so that the later true can only come from the applied file.
    EXPECT_FALSE(form->Tree1->HeaderShowHint());
    ASSERT_TRUE(apply({line(QStringLiteral("TVirtualStringTree"), QStringLiteral("Tree1"), {}, {},
                            QStringLiteral("Name;Size{Bytes};")),
                       line(QStringLiteral("TToolBar"), QStringLiteral("ToolBar1"), {}, {},
                            QStringLiteral("Open{Open a file};Save;"))}));
    EXPECT_EQ(form->Tree1->ColumnText(0), QStringLiteral("Name"));
    // A column without braces takes its text as its hint too; "Size{Bytes}" splits into text
    // "Size" and hint "Bytes".
    EXPECT_EQ(form->Tree1->ColumnHint(0), QStringLiteral("Name"));
    EXPECT_EQ(form->Tree1->ColumnText(1), QStringLiteral("Size"));
    EXPECT_EQ(form->Tree1->ColumnHint(1), QStringLiteral("Bytes"));
    EXPECT_EQ(form->Tree1->headerItem()->text(1), QStringLiteral("Size")) << "what the header shows";
    EXPECT_TRUE(form->Tree1->HeaderShowHint());
    EXPECT_TRUE(vcl::ShowHint(form->Tree1));

    // Toolbar items map onto the toolbar's buttons in order: the first item to ToolOpen, the
    // second to ToolSave.
    EXPECT_EQ(form->ToolOpen->text(), QStringLiteral("Open"));
    EXPECT_EQ(form->ToolOpen->toolTip(), QStringLiteral("Open a file"));
    EXPECT_EQ(form->ToolSave->text(), QStringLiteral("Save"));
    EXPECT_TRUE(vcl::ShowHint(form->ToolBar1));
}

TEST_F(ApplyTest, LabeledEditTextsGoToItsLabel)
{
    ASSERT_TRUE(apply({line(QStringLiteral("TLabeledEdit"), QStringLiteral("LabeledEdit1"), QStringLiteral("Name:"),
                            QStringLiteral("Your name"), {}, QStringLiteral("238|kw"))}));
    // Caption, hint, charset and keyword go to the edit's label; the edit keeps its text and
    // default charset but has its hint turned on.
    QLabel* label = form->LabeledEdit1->EditLabel();
    EXPECT_EQ(label->text(), QStringLiteral("Name:"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Your name"));
    EXPECT_EQ(vcl::FontCharset(label), 238);
    EXPECT_EQ(vcl::HelpKeyword(label), QStringLiteral("kw"));
    EXPECT_EQ(form->LabeledEdit1->text(), QStringLiteral("content"));
    EXPECT_TRUE(vcl::ShowHint(form->LabeledEdit1));
    EXPECT_EQ(vcl::FontCharset(form->LabeledEdit1), vcl::DefaultCharset);
}

TEST_F(ApplyTest, MenusAndVariableTexts)
{
    // The hint field "ignored" is given but never checked; only the menu captions are read back.
    ASSERT_TRUE(apply({line(QStringLiteral("TMenuItem"), QStringLiteral("FileItem"), QStringLiteral("&Datei"),
                            QStringLiteral("ignored")),
                       line(QStringLiteral("TMenuItem"), QStringLiteral("CopyItem"), QString()),
                       line(QStringLiteral("TMyVars"), QStringLiteral("MyVars1"), {}, {}, QStringLiteral("Erste;"))}));
    EXPECT_EQ(form->FileItem->text(), QStringLiteral("&Datei"));
    // The translated caption must also reach the action shown in the menu bar, not just the item.
    EXPECT_EQ(form->MainMenu1->MenuBar()->actions().value(0)->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(form->CopyItem->text(), QString()) << "a menu caption is set even when empty";
    // An item that no line names keeps its caption.
    EXPECT_EQ(form->OpenItem->text(), QStringLiteral("&Open"));
    // Variable texts are replaced item by item as lists are: one given, the second kept.
    EXPECT_EQ(form->MyVars1->Strings(), (QStringList{"Erste", "v1"}));
}

TEST_F(ApplyTest, WhichLinesApply)
{
    // The title is given back as it was: an empty one would be part of
    // every key of the editor's translated test.
    const QString title = QGuiApplication::applicationDisplayName();
    // The display name lets the line starting "fixture APP" count as this program's, in another
    // letter case.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Fixture App"));
    const bool ok = apply(
        {line(QStringLiteral("TLabel"), QStringLiteral("Label_ro1"), QStringLiteral("no")),
         QStringLiteral("<OTHER>|FixtureForm|TButton|Button1|other program|||1|"),
         QStringLiteral("fixture APP|FixtureForm|TBitBtn|BitBtn1|by title|||1|"),
         line(QStringLiteral("TLabel"), QStringLiteral("StaticText1"), QStringLiteral("class must match")),
         line(QStringLiteral("TLabel"), QStringLiteral("Missing"), QStringLiteral("nobody")),
         QStringLiteral("garbage without separators"), QStringLiteral("<focimo>|fixtureform|tlabel|LABEL1|first|||1|"),
         line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("second")),
         line(QStringLiteral("TSpeedButton"), QStringLiteral("XiButton1"), QStringLiteral("via speed button"),
              QStringLiteral("t"))});
    // Restored before the ASSERT below, since a failing ASSERT returns at once and would leave the
    // name changed for later tests.
    QGuiApplication::setApplicationDisplayName(title);
    // The file still applies as a whole, although it holds a garbage line, a missing component, a
    // wrong class and another program's line.
    ASSERT_TRUE(ok);
    // The line naming Label_ro1 leaves LabelRo's text as it was.
    EXPECT_EQ(form->LabelRo->text(), QStringLiteral("orig"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("orig"));
    EXPECT_EQ(form->BitBtn1->text(), QStringLiteral("by title"));
    // A TLabel line does not reach StaticText1, whose class differs.
    EXPECT_EQ(form->StaticText1->text(), QStringLiteral("orig"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("second")) << "the later line wins";
    // A TSpeedButton line reaches an XiButton of that name, hint included.
    EXPECT_EQ(form->XiButton1->text(), QStringLiteral("via speed button"));
    EXPECT_EQ(form->XiButton1->toolTip(), QStringLiteral("t"));
}

TEST_F(ApplyTest, OfTwoComponentsWithOneNameTheFirstInOrderIsTranslated)
{
    // In creation order: label, speed button, XiButton, label, speed button,
    // XiButton, all named alike per class.
    const auto add = [this](auto* c, const char* name) {
        c->setObjectName(QString::fromLatin1(name));
        c->setText(QStringLiteral("orig"));
        return c;
    };
    // All six widgets share the name "Twin" and are added after the fixture's own, in the order
    // the later checks rely on.
    TLabel* label1 = add(new TLabel(form.get()), "Twin");
    TSpeedButton* speed1 = add(new TSpeedButton(form.get()), "Twin");
    TXiButton* xiBetween = add(new TXiButton(form.get()), "Twin");
    TLabel* label2 = add(new TLabel(form.get()), "Twin");
    TSpeedButton* speed2 = add(new TSpeedButton(form.get()), "Twin");
    TXiButton* xiAfter = add(new TXiButton(form.get()), "Twin");

    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Twin"), QStringLiteral("label")),
                       line(QStringLiteral("TSpeedButton"), QStringLiteral("Twin"), QStringLiteral("speed"))}));
    EXPECT_EQ(label1->text(), QStringLiteral("label"));
    EXPECT_EQ(label2->text(), QStringLiteral("orig"));
    EXPECT_EQ(speed1->text(), QStringLiteral("speed"));
    EXPECT_EQ(speed2->text(), QStringLiteral("orig"));
    // xiBetween was created after speed1, yet is untouched: the speed-button line ends its search
    // at speed1.
    EXPECT_EQ(xiBetween->text(), QStringLiteral("orig")) << "the walk stops at the first speed button";
    EXPECT_EQ(xiAfter->text(), QStringLiteral("orig"));

    // With the speed button gone, the walk meets every XiButton of the name.
    delete speed1;
    delete speed2;
    // The same file name is rewritten with one line only, so the earlier lines no longer apply.
    ASSERT_TRUE(apply({line(QStringLiteral("TSpeedButton"), QStringLiteral("Twin"), QStringLiteral("xi"))}));
    // Without any speed button named Twin, both XiButtons take the line.
    EXPECT_EQ(xiBetween->text(), QStringLiteral("xi"));
    EXPECT_EQ(xiAfter->text(), QStringLiteral("xi"));
}

TEST_F(ApplyTest, OnlyTheFirstFormOwningTheComponentIsTranslated)
{
    TFixtureForm second;
    TFixtureForm third;
    // The pointer is cleared after the delete so that nothing reaches the freed widget through it.
    delete form->Edit1; // the first window lacks the edit field
    form->Edit1 = nullptr;
    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("one")),
                       line(QStringLiteral("TEdit"), QStringLiteral("Edit1"), QStringLiteral("two"))}));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("one"));
    // Label1 exists on all three forms, but only the first one created takes the line.
    EXPECT_EQ(second.Label1->text(), QStringLiteral("orig"));
    // The first form has no Edit1, so the Edit1 line goes to the second form, the next that has
    // one; the third stays as it was.
    EXPECT_EQ(second.Edit1->text(), QStringLiteral("two"));
    EXPECT_EQ(third.Edit1->text(), QStringLiteral("orig"));
}

TEST_F(ApplyTest, PlaceholdersAreFilledFromTheCustomisation)
{
    TLumCustom custom;
    custom.fCompanyName = QStringLiteral("Acme Optics");
    translator->SetLumCustom(&custom);
    // The placeholder is matched in any letter case, in captions, hints and list items alike.
    ASSERT_TRUE(apply(
        {line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("By <companyname>"),
              QStringLiteral("<COMPANYNAME> hint")),
         line(QStringLiteral("TComboBox"), QStringLiteral("ComboBox1"), {}, {}, QStringLiteral("<CompanyName>;"))}));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("By Acme Optics"));
    EXPECT_EQ(form->Label1->toolTip(), QStringLiteral("Acme Optics hint"));
    EXPECT_EQ(form->ComboBox1->itemText(0), QStringLiteral("Acme Optics"));
}

TEST_F(ApplyTest, ThePlaceholderSourceMayGoAway)
{
    {
        TLumCustom custom;
        // custom is destroyed at the end of this block; the translator must then report no source
        // rather than keep a dangling pointer.
        translator->SetLumCustom(&custom);
    }
    EXPECT_EQ(translator->LumCustom(), nullptr);
    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("<COMPANYNAME>"))}));
    // Without a source, the placeholder text is shown as written.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("<COMPANYNAME>"));
}

TEST_F(ApplyTest, NewLanguageEventAndFailures)
{
    QStringList events;
    translator->OnNewLanguage = [&](QObject* sender, const QString& file) {
        EXPECT_EQ(sender, translator.get());
        events << file;
    };
    // Empty, blank and missing paths fail without raising the event.
    EXPECT_FALSE(translator->SetLanguage(QString()));
    EXPECT_FALSE(translator->SetLanguage(QStringLiteral("   ")));
    EXPECT_FALSE(translator->SetLanguage(dir.filePath(QStringLiteral("missing.ldb"))));
    EXPECT_TRUE(events.isEmpty());

    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("x"))}));
    // The event's sender is the translator, and its argument is the applied path.
    ASSERT_EQ(events, QStringList{dir.filePath(QStringLiteral("test.ldb"))});

    // A folder is no language file: nothing happens.
    const QString folder = dir.filePath(QStringLiteral("folder.ldb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(translator->SetLanguage(folder));
    EXPECT_EQ(events.size(), 1);

    // A file that exists but fails while it is read.
    QString error;
    // On Linux /proc/self/mem opens, but reading from its start fails, which exercises the
    // read-error path.
    EXPECT_FALSE(translator->SetLanguage(QStringLiteral("/proc/self/mem"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Unlike the earlier failures, a read error still raises the event, so the count goes from 1
    // to 2.
    EXPECT_EQ(events.size(), 2) << "the event is raised after a read error too";
}

TEST_F(ApplyTest, SecondFileChangesOnlyWhatItNames)
{
    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label1"), QStringLiteral("one")),
                       line(QStringLiteral("TLabel"), QStringLiteral("Label10"), QStringLiteral("ten"))},
                      QStringLiteral("a.ldb")));
    ASSERT_TRUE(apply({line(QStringLiteral("TLabel"), QStringLiteral("Label10"), QStringLiteral("zehn"))},
                      QStringLiteral("b.ldb")));
    // Label1 keeps "one" from the first file: applying the second file does not reset the
    // components to their originals.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("one"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("zehn"));
}

} // namespace
