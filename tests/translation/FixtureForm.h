/*
 * Builds a test window entirely in its constructor: the form gets the object name FixtureForm and
 * a fixed size, and each component is created with the form as parent, given a fixed object name
 * and filled with short known texts such as orig, list items i0 to i4, tabs t0 and t1 and column
 * and menu captions. Tests reach every component through the public pointer fields, and the lines
 * the clean-up test writes name components by this form, class and object name. named<T> pairs
 * creating a component with naming it, and five() supplies the five-item list. Nothing in the
 * class changes a component after construction, so each new instance starts from the same state.
 */
#pragma once

#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PageControl.h"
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
#include "translation/MyVars.h"

// A window with one component of every class the translator knows, named
// as a designer would, all starting with the caption "orig".
class TFixtureForm : public TForm {
    Q_OBJECT
public:
    // Member names and object names can differ: LabelRo is given the object name Label_ro1, and
    // only the object name is stored on the component itself.
    explicit TFixtureForm(QWidget* parent = nullptr) : TForm(parent)
    {
        // The clean-up test writes its entries against this object name in the form field.
        setObjectName(QStringLiteral("FixtureForm"));
        resize(600, 600);
        Label1 = named<TLabel>("Label1");
        // Label10 has Label1 as a prefix, so a lookup that matched names by prefix rather than in
        // full would confuse the two.
        Label10 = named<TLabel>("Label10");
        LabelRo = named<TLabel>("Label_ro1");
        Button1 = named<TButton>("Button1");
        BitBtn1 = named<TBitBtn>("BitBtn1");
        CheckBox1 = named<TCheckBox>("CheckBox1");
        RadioButton1 = named<TRadioButton>("RadioButton1");
        GroupBox1 = named<TGroupBox>("GroupBox1");
        Edit1 = named<TEdit>("Edit1");
        StaticText1 = named<TStaticText>("StaticText1");
        SpeedButton1 = named<TSpeedButton>("SpeedButton1");
        XiButton1 = named<TXiButton>("XiButton1");
        // The four text-showing controls are cast to QLabel to set their text in one loop, and the
        // six button kinds share QAbstractButton's setText in the next, so all ten start with the
        // caption orig.
        for (QWidget* w : QList<QWidget*>{Label1, Label10, LabelRo, StaticText1})
            static_cast<QLabel*>(w)->setText(QStringLiteral("orig"));
        for (QAbstractButton* b :
             QList<QAbstractButton*>{Button1, BitBtn1, CheckBox1, RadioButton1, SpeedButton1, XiButton1})
            b->setText(QStringLiteral("orig"));
        GroupBox1->setTitle(QStringLiteral("orig"));
        Edit1->setText(QStringLiteral("orig"));

        // Panels, the radio group and the labeled edit take their captions through their own
        // SetCaption or EditLabel instead of setText.
        Panel1 = named<TPanel>("Panel1");
        Panel1->SetCaption(QStringLiteral("orig"));
        GradientPanel1 = named<TgradientPanel>("GradientPanel1");
        GradientPanel1->SetCaption(QStringLiteral("orig"));
        LabeledEdit1 = named<TLabeledEdit>("LabeledEdit1");
        LabeledEdit1->EditLabel()->setText(QStringLiteral("orig"));
        // The edit part holds content while its label holds orig, so the two texts can be told
        // apart.
        LabeledEdit1->setText(QStringLiteral("content"));

        RadioGroup1 = named<TRadioGroup>("RadioGroup1");
        RadioGroup1->SetCaption(QStringLiteral("orig"));
        RadioGroup1->SetItems({QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")});
        // Each list control selects a different position: RadioGroup1 item 1 of 3, ComboBox1 item
        // 3, ListBox1 item 2 and CheckListBox1 item 4, the last of five()'s items.
        RadioGroup1->SetItemIndex(1);
        ComboBox1 = named<TComboBox>("ComboBox1");
        // five() is called once per control, and each control receives its own returned list by
        // value.
        ComboBox1->SetItems(five());
        ComboBox1->SetItemIndex(3);
        ListBox1 = named<TListBox>("ListBox1");
        ListBox1->SetItems(five());
        ListBox1->SetItemIndex(2);
        CheckListBox1 = named<TCheckListBox>("CheckListBox1");
        CheckListBox1->SetItems(five());
        CheckListBox1->SetItemIndex(4);
        TabSet1 = named<TTabSet>("TabSet1");
        TabSet1->SetTabs({QStringLiteral("t0"), QStringLiteral("t1")});
        TabSet1->SetTabIndex(1);
        // TabControl1 gets the same two tabs as TabSet1, but no tab index is set.
        TabControl1 = named<TTabControl>("TabControl1");
        TabControl1->SetTabs({QStringLiteral("t0"), QStringLiteral("t1")});
        PageControl1 = named<TPageControl>("PageControl1");
        // AddPage takes the page's object name first and its caption second; AddButton and AddItem
        // below follow the same order, and the returned tool buttons and menu items are kept in
        // fields.
        PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("p0"));
        PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("p1"));
        ListView1 = named<TListView>("ListView1");
        ListView1->AddColumn(QStringLiteral("c0"));
        ListView1->AddColumn(QStringLiteral("c1"));
        Tree1 = named<TVirtualStringTree>("Tree1");
        Tree1->AddColumn(QStringLiteral("h0"));
        Tree1->AddColumn(QStringLiteral("h1"));
        ToolBar1 = named<TToolBar>("ToolBar1");
        ToolOpen = ToolBar1->AddButton(QStringLiteral("ToolOpen"), QStringLiteral("b0"));
        ToolSave = ToolBar1->AddButton(QStringLiteral("ToolSave"), QStringLiteral("b1"));

        // Menus and TMyVars are created and named by hand instead of through named<T>, with the
        // same parent and the same naming step.
        MainMenu1 = new TMainMenu(this);
        MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
        FileItem = MainMenu1->AddItem(QStringLiteral("FileItem"), QStringLiteral("&File"));
        // OpenItem is added to FileItem rather than to the menu bar, giving one nested level.
        OpenItem = FileItem->AddItem(QStringLiteral("OpenItem"), QStringLiteral("&Open"));
        PopupMenu1 = new TPopupMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        CopyItem = PopupMenu1->AddItem(QStringLiteral("CopyItem"), QStringLiteral("Copy"));

        MyVars1 = new TMyVars(this);
        MyVars1->setObjectName(QStringLiteral("MyVars1"));
        MyVars1->SetStrings({QStringLiteral("v0"), QStringLiteral("v1")});
    }

    // Each field is set once in the constructor and points to an object created with this form as
    // parent.
    TLabel* Label1;
    TLabel* Label10;
    TLabel* LabelRo;
    TButton* Button1;
    TBitBtn* BitBtn1;
    TCheckBox* CheckBox1;
    TRadioButton* RadioButton1;
    TGroupBox* GroupBox1;
    TEdit* Edit1;
    TStaticText* StaticText1;
    TSpeedButton* SpeedButton1;
    TXiButton* XiButton1;
    TPanel* Panel1;
    TgradientPanel* GradientPanel1;
    TLabeledEdit* LabeledEdit1;
    TRadioGroup* RadioGroup1;
    TComboBox* ComboBox1;
    TListBox* ListBox1;
    TCheckListBox* CheckListBox1;
    TTabSet* TabSet1;
    TTabControl* TabControl1;
    TPageControl* PageControl1;
    TListView* ListView1;
    TVirtualStringTree* Tree1;
    TToolBar* ToolBar1;
    TToolButton* ToolOpen;
    TToolButton* ToolSave;
    TMainMenu* MainMenu1;
    TMenuItem* FileItem;
    TMenuItem* OpenItem;
    TPopupMenu* PopupMenu1;
    TMenuItem* CopyItem;
    TMyVars* MyVars1;

private:
    static QStringList five()
    {
        return {QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i3"),
                QStringLiteral("i4")};
    }

    // The name is converted from Latin-1, one character per byte, before it becomes the object
    // name.
    template<typename T>
    T* named(const char* name)
    {
        auto* c = new T(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    }
};
