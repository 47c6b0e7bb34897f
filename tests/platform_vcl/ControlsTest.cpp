// The component classes the translator works on: their stored class names,
// how a form lists them, and the few behaviours of their own.
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/RadioButton.h"
#include "platform/vcl/RadioGroup.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StaticText.h"
#include "platform/vcl/TabControl.h"
#include "platform/vcl/TabSet.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/VirtualStringTree.h"
#include "platform/vcl/XiButton.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Widget classes get the parent as a QWidget and other components get it as a QObject; the object
// name set here is what FindComponent and the name checks look up.
template<typename T>
T* add(QObject* parent, const char* name)
{
    T* c = nullptr;
    if constexpr (std::is_constructible_v<T, QWidget*>)
        c = new T(qobject_cast<QWidget*>(parent));
    else
        c = new T(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

TEST(ControlsTest, EveryClassReportsItsStoredName)
{
    TForm form;
    const std::pair<QObject*, const char*> cases[] = {
        {add<TButton>(&form, "a"), "TButton"},
        {add<TBitBtn>(&form, "b"), "TBitBtn"},
        {add<TSpeedButton>(&form, "c"), "TSpeedButton"},
        {add<TXiButton>(&form, "d"), "TXiButton"},
        {add<TCheckBox>(&form, "e"), "TCheckBox"},
        {add<TRadioButton>(&form, "f"), "TRadioButton"},
        {add<TGroupBox>(&form, "g"), "TGroupBox"},
        {add<TEdit>(&form, "h"), "TEdit"},
        {add<TStaticText>(&form, "i"), "TStaticText"},
        {add<TLabeledEdit>(&form, "j"), "TLabeledEdit"},
        {add<TPanel>(&form, "k"), "TPanel"},
        {add<TgradientPanel>(&form, "l"), "TgradientPanel"},
        {add<TRadioGroup>(&form, "m"), "TRadioGroup"},
        {add<TListBox>(&form, "n"), "TListBox"},
        {add<TCheckListBox>(&form, "o"), "TCheckListBox"},
        {add<TTabSet>(&form, "p"), "TTabSet"},
        {add<TTabControl>(&form, "q"), "TTabControl"},
        {add<TListView>(&form, "r"), "TListView"},
        {add<TVirtualStringTree>(&form, "s"), "TVirtualStringTree"},
        {add<TToolBar>(&form, "t"), "TToolBar"},
        {add<TMainMenu>(&form, "u"), "TMainMenu"},
        {add<TPopupMenu>(&form, "v"), "TPopupMenu"},
        {add<TMenuItem>(&form, "w"), "TMenuItem"},
        {add<TToolButton>(&form, "x"), "TToolButton"},
    };
    for (const auto& [component, name] : cases) {
        EXPECT_EQ(vcl::ClassName(component), QLatin1String(name));
        EXPECT_TRUE(vcl::IsComponent(component)) << name;
        // Each single-letter name is unique on the form, so the lookup must return exactly this
        // component.
        EXPECT_EQ(vcl::FindComponent(&form, component->objectName()), component) << name;
    }
    // Class membership as the original class tree has it.
    EXPECT_TRUE(cases[1].first->inherits("TButton"));
    // The indices follow the table above: TgradientPanel under TPanel, both menus under TMenu, and
    // TCheckListBox not under TListBox.
    EXPECT_TRUE(cases[11].first->inherits("TPanel"));
    EXPECT_TRUE(cases[20].first->inherits("TMenu"));
    EXPECT_TRUE(cases[21].first->inherits("TMenu"));
    EXPECT_FALSE(cases[14].first->inherits("TListBox"));
}

// OwnedComponents lists components in the order they were added, with each toolbar's buttons and
// each menu's items directly after their owner, depth first, so Open comes between File and Help.
TEST(ControlsTest, AFormListsSubItemsInOrderButNotTheEditLabel)
{
    TForm form;
    auto* edit = add<TLabeledEdit>(&form, "Edit");
    auto* bar = add<TToolBar>(&form, "Bar");
    bar->AddButton(QStringLiteral("B1"), QStringLiteral("one"));
    bar->AddButton(QStringLiteral("B2"), QStringLiteral("two"));
    auto* menu = add<TMainMenu>(&form, "Menu");
    TMenuItem* file = menu->AddItem(QStringLiteral("File"), QStringLiteral("&File"));
    file->AddItem(QStringLiteral("Open"), QStringLiteral("&Open"));
    menu->AddItem(QStringLiteral("Help"), QStringLiteral("&Help"));
    QStringList names;
    for (QObject* c : vcl::OwnedComponents(&form))
        names << c->objectName();
    EXPECT_EQ(names, (QStringList{"Edit", "Bar", "B1", "B2", "Menu", "File", "Open", "Help"}));
    // The edit's label is a child of the form itself, yet it is left out of the list.
    EXPECT_EQ(edit->EditLabel()->parentWidget(), &form);
}

TEST(ControlsTest, LabeledEditLabelFollowsTheEdit)
{
    TForm form;
    form.resize(300, 200);
    auto* edit = add<TLabeledEdit>(&form, "Edit");
    edit->EditLabel()->setText(QStringLiteral("Name"));
    edit->setGeometry(20, 80, 120, 22);
    // The form is shown so that the label's position and visibility are in effect.
    form.show();
    QPointer<QLabel> label = edit->EditLabel();
    EXPECT_EQ(label->x(), 20);
    // The label sits at the edit's x and ends above the edit's top edge.
    EXPECT_LT(label->geometry().bottom(), edit->y());
    EXPECT_TRUE(label->isVisible());
    edit->hide();
    EXPECT_FALSE(label->isVisible());
    delete edit;
    // Deleting the edit also deletes its label, which the QPointer shows by turning null.
    EXPECT_TRUE(label.isNull());
}

TEST(ControlsTest, RadioGroupChecksOneItem)
{
    TForm form;
    auto* group = add<TRadioGroup>(&form, "Group");
    group->SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // A group starts with no item checked, shown as -1.
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(2);
    EXPECT_EQ(group->ItemIndex(), 2);
    form.show();
    // A click near the left edge, halfway down button 0, must move the checked index to 0.
    QTest::mouseClick(group->Button(0), Qt::LeftButton, {}, QPoint(5, group->Button(0)->height() / 2));
    EXPECT_EQ(group->ItemIndex(), 0);
    group->SetItem(1, QStringLiteral("B"));
    // Index 7 is beyond the three items, so the call changes nothing and adds no item.
    group->SetItem(7, QStringLiteral("ignored"));
    EXPECT_EQ(group->Items(), (QStringList{"a", "B", "c"}));
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
}

TEST(ControlsTest, TreeHeaderShowsColumnHintsOnlyWhenAskedTo)
{
    TForm form;
    form.resize(400, 300);
    auto* tree = add<TVirtualStringTree>(&form, "Tree");
    tree->setGeometry(0, 0, 400, 300);
    tree->AddColumn(QStringLiteral("Name"), QStringLiteral("The file name"));
    form.show();
    QWidget* header = tree->header()->viewport();
    const QPoint at(10, header->height() / 2);
    // Each hover hides any earlier tip first, then sends a synthetic tooltip event, so only a tip
    // shown for this event counts.
    auto hover = [&] {
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, at, header->mapToGlobal(at));
        QApplication::sendEvent(header, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(), QString());
    tree->SetHeaderShowHint(true);
    EXPECT_EQ(hover(), QStringLiteral("The file name"));
    // Closes any tip left open so it does not carry over into later tests.
    QToolTip::hideText();
}

TEST(ControlsTest, MenuItemsAndToolButtons)
{
    TPopupMenu popup;
    TMenuItem* cut = popup.AddItem(QStringLiteral("Cut"), QStringLiteral("Cu&t"));
    TMenuItem* line = popup.AddItem(QStringLiteral("Line"), QStringLiteral("-"));
    // A caption of "-" makes the item a separator.
    EXPECT_TRUE(line->isSeparator());
    EXPECT_FALSE(cut->isSeparator());
    EXPECT_EQ(popup.Menu()->actions().size(), 2);
    cut->SetCaption(QStringLiteral("Ausschneiden"));
    // SetCaption changes the text of the item's action in the underlying QMenu.
    EXPECT_EQ(popup.Menu()->actions().first()->text(), QStringLiteral("Ausschneiden"));
    // An index beyond the items gives null, and the same holds for Buttons on the toolbar.
    EXPECT_EQ(popup.Items(5), nullptr);

    TToolBar bar;
    TToolButton* b = bar.AddButton(QStringLiteral("Open"), QStringLiteral("Open"), QStringLiteral("Open a file"));
    EXPECT_EQ(bar.Buttons(0), b);
    EXPECT_EQ(bar.Buttons(1), nullptr);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Open a file"));
}

} // namespace

// A list-only box passes a new font on to its drop-down list only when the
// list is needed; what the user sees must not tell.
TEST(ControlsTest, ComboBoxListTakesEachNewFont)
{
    QWidget window;
    auto* box = new TComboBox(&window);
    box->SetStyle(TComboBox::csDropDownList);
    auto* plain = new QComboBox(&window);
    for (QComboBox* c : {static_cast<QComboBox*>(box), plain})
        c->addItems({QStringLiteral("1/3\""), QStringLiteral("A much longer entry")});
    // A size hint remembered under the old font must not outlive it.
    EXPECT_EQ(box->sizeHint(), plain->sizeHint());
    window.show();
    // The font first grows to 20 pixels and then shrinks to 9, so an estimate kept from the larger
    // font would show up.
    for (int pixels : {20, 9}) {
        QFont font = box->font();
        font.setPixelSize(pixels);
        box->setFont(font);
        plain->setFont(font);
        EXPECT_EQ(box->sizeHint(), plain->sizeHint()) << pixels;
        EXPECT_EQ(box->minimumSizeHint(), plain->minimumSizeHint()) << pixels;
        // Once the popup is open, its list must carry the current font and be visible.
        box->showPopup();
        EXPECT_EQ(box->view()->font().pixelSize(), pixels);
        EXPECT_TRUE(box->view()->isVisible());
        box->hidePopup();
    }
}

// The texts and settings a language file gives every component: each
// reads back what was last written, on a widget and on a menu item alike,
// whether the value is a default or not.
TEST(ControlsTest, ComponentSettingsReadBackTheLastWrite)
{
    TStaticText text(nullptr);
    TMenuItem item(nullptr);
    // A widget and a menu item are both checked, so the settings must work on components that are
    // not widgets.
    for (QObject* c : {static_cast<QObject*>(&text), static_cast<QObject*>(&item)}) {
        SCOPED_TRACE(vcl::ClassName(c).toStdString());
        // These are the values before any write.
        EXPECT_EQ(vcl::FontCharset(c), vcl::DefaultCharset);
        EXPECT_FALSE(vcl::ShowHint(c));
        EXPECT_EQ(vcl::HelpType(c), vcl::htKeyword);
        // The second pass writes the default values back and expects them to read back, not the
        // values from the first pass.
        for (const bool set : {true, false}) {
            vcl::SetFontCharset(c, set ? 238 : vcl::DefaultCharset);
            vcl::SetShowHint(c, set);
            vcl::SetHint(c, set ? QStringLiteral("Tip") : QString());
            vcl::SetHelpKeyword(c, set ? QStringLiteral("topic") : QString());
            vcl::SetHelpType(c, set ? vcl::htContext : vcl::htKeyword);
            EXPECT_EQ(vcl::FontCharset(c), set ? 238 : vcl::DefaultCharset);
            EXPECT_EQ(vcl::ShowHint(c), set);
            EXPECT_EQ(vcl::Hint(c), set ? QStringLiteral("Tip") : QString());
            EXPECT_EQ(vcl::HelpKeyword(c), set ? QStringLiteral("topic") : QString());
            EXPECT_EQ(vcl::HelpType(c), set ? vcl::htContext : vcl::htKeyword);
        }
    }
}
