/*
 * Builds the translation editor window and its click interception: while in edit mode an
 * application-wide event filter turns left clicks on the program's windows into picks, which
 * Edit_Control resolves to a component and EditComponent loads into one of Notebook1's pages
 * through the catalogue. Edits are previewed on the live component at once and, when accepted,
 * become rows of LangList keyed by form, class and ID. ToolSaveClick writes these pending rows to
 * a language file and clears them. FindAllControls fills the component, menu and variable trees
 * for one form, or the search trees when given text, and m_editorBlock silences the change
 * handlers while fields and trees are filled by code.
 */
#include "translation/LumTranslatorForm.h"

#include "filedialog/LumFileDialog.h"
#include "platform/shell/Shell.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/Notebook.h"
#include "translation/ClassCatalogue.h"
#include "translation/LanguageApplier.h"
#include "translation/LanguageFile.h"
#include "translation/LanguageSelection.h"
#include "translation/MyVars.h"
#include "utilities/SettingsBeep.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data slots used by every tree node: TargetRole holds the component as a QPointer, and
// IndexRole holds the row within a text list, or -1 for other nodes.
constexpr int TargetRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
// The combo index preselected in each charset list, and also the charset passed for rows that
// nodeEdited writes from menu and text-list edits.
constexpr int DefaultCharsetIndex = 4;

// Shown on the simple page as selectable text, so the translator can copy a placeholder into a
// caption or hint.
const QStringList PlaceholderNames = {QStringLiteral("<COMPANYNAME>"),    QStringLiteral("<COMPANYSTREET>"),
                                      QStringLiteral("<COMPANYCITY>"),    QStringLiteral("<COMPANYEMAIL>"),
                                      QStringLiteral("<COMPANYPHONE>"),   QStringLiteral("<COMPANYFAX>"),
                                      QStringLiteral("<COMPANYWEBSITE>"), QStringLiteral("<COPYRIGHT>"),
                                      QStringLiteral("<PROGRAMNAME>"),    QStringLiteral("<PROGRAMNAMESHORT>")};

// Removes every ';' and '|' from a text that is to be stored; ';' is also the separator that
// joinItems and nodeEdited put between items.
QString stripSeparators(QString text)
{
    text.remove(u';');
    text.remove(u'|');
    return text;
}

// An edited item or node text as it is stored.
QString cleanEdit(const QString& typed)
{
    // The text is trimmed first, so an entry made only of spaces and separators, such as "  ;| ",
    // ends as an empty string and is stored as "<Empty>".
    QString text = stripSeparators(typed.trimmed());
    return text.isEmpty() ? QStringLiteral("<Empty>") : text;
}

QObject* targetOf(const QTreeWidgetItem* item)
{
    // The pointer is read back through QPointer, so a node whose component has been deleted yields
    // null and the handlers that use it do nothing.
    return item ? item->data(0, TargetRole).value<QPointer<QObject>>().data() : nullptr;
}

void setTarget(QTreeWidgetItem* item, QObject* target, int index = -1)
{
    item->setData(0, TargetRole, QVariant::fromValue(QPointer<QObject>(target)));
    item->setData(0, IndexRole, index);
}

QString ownerName(const QObject* c)
{
    // Empty when the object has no owning form; the name becomes the FormID column of the rows
    // stored for it.
    const TForm* form = vcl::OwnerForm(c);
    return form ? form->objectName() : QString();
}

QComboBox* charsetList(QWidget* parent, const char* name)
{
    // The suite's list, which a screen reader reads by its name.
    auto* combo = new TComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(CharsetNames());
    combo->setCurrentIndex(DefaultCharsetIndex);
    return combo;
}

QLineEdit* field(QWidget* parent, const char* name, int maxLength = 32767)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

template<typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Single-column trees with a hidden header. The editable ones (menus, variables and their search
// results) rename a node on a double click or the platform's edit key, and nodeEdited turns that
// rename into a row.
QTreeWidget* tree(QWidget* parent, const char* name, bool editable)
{
    auto* t = named(new QTreeWidget(parent), name);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    if (editable)
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    else
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

} // namespace

TLumTranslatorForm::TLumTranslatorForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("LumTranslatorForm"));
    // The editor stays above the program's windows, so it remains visible while the translator
    // clicks into them.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(292, 519);
    buildWindow();
    // The editor starts with English texts; TransAktiv applies the language that the translator
    // component chose.
    SetEditorLanguage(false);
}

TLumTranslatorForm::~TLumTranslatorForm()
{
    // Only TransAktiv installs the application-wide filter, so the filter is removed only when
    // that has happened.
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
}

void TLumTranslatorForm::buildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* title = new QHBoxLayout;
    LabelTitle = named(new QLabel(this), "LabelTitle");
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelSelLang = named(new QLabel(this), "LabelSelLang");
    LabelSelLang->setCursor(Qt::PointingHandCursor);
    // Clicks on this label are caught in eventFilter, where they switch the editor's language.
    LabelSelLang->installEventFilter(this);
    title->addWidget(LabelTitle, 1);
    title->addWidget(LabelSelLang);
    root->addLayout(title);

    ToolBar1 = named(new QToolBar(this), "ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolOpen = named(new QToolButton(ToolBar1), "ToolOpen");
    ToolSave = named(new QToolButton(ToolBar1), "ToolSave");
    ToolClean = named(new QToolButton(ToolBar1), "ToolClean");
    PopupCheck = named(new QMenu(this), "PopupCheck");
    popCleanDB = named(PopupCheck->addAction(QString()), "popCleanDB");
    popNoneTrans = named(PopupCheck->addAction(QString()), "popNoneTrans");
    ToolClean->setMenu(PopupCheck);
    // With InstantPopup the Check button only opens its menu; the two actions in the menu do the
    // work.
    ToolClean->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {ToolOpen, ToolSave, ToolClean})
        ToolBar1->addWidget(b);
    root->addWidget(ToolBar1);
    connect(ToolOpen, &QToolButton::clicked, this, &TLumTranslatorForm::ToolOpenClick);
    connect(ToolSave, &QToolButton::clicked, this, &TLumTranslatorForm::ToolSaveClick);
    connect(popCleanDB, &QAction::triggered, this, &TLumTranslatorForm::CleanDBClick);
    connect(popNoneTrans, &QAction::triggered, this, &TLumTranslatorForm::NoneTransClick);

    PageControl = named(new QTabWidget(this), "PageControl");
    TabSheet1 = named(new QWidget, "TabSheet1");
    TabSheet2 = named(new QWidget, "TabSheet2");
    TabSheet3 = named(new QWidget, "TabSheet3");
    TabSheet4 = named(new QWidget, "TabSheet4");
    for (QWidget* sheet : {TabSheet1, TabSheet2, TabSheet3, TabSheet4})
        PageControl->addTab(sheet, QString());
    root->addWidget(PageControl, 1);

    // Components: what is being edited, and the notebook of pages.
    auto* components = new QVBoxLayout(TabSheet1);
    GroupBox1 = named(new QGroupBox(TabSheet1), "GroupBox1");
    auto* info = new QFormLayout(GroupBox1);
    LabelClassForm = named(new QLabel(GroupBox1), "LabelClassForm");
    LabelClassName = named(new QLabel(GroupBox1), "LabelClassName");
    LabelClassID = named(new QLabel(GroupBox1), "LabelClassID");
    Label4 = named(new QLabel(GroupBox1), "Label4");
    info->addRow(QStringLiteral("Form"), LabelClassForm);
    info->addRow(Label4, LabelClassName);
    info->addRow(QStringLiteral("ID"), LabelClassID);
    auto* buttons = new QHBoxLayout;
    OpenFormBtn = named(new QToolButton(GroupBox1), "OpenFormBtn");
    OpenFormBtn->setText(QStringLiteral("…"));
    OpenFormBtn->setToolTip(QStringLiteral("Open another dialog window"));
    OpenObjForm = named(new QToolButton(GroupBox1), "OpenObjForm");
    OpenObjForm->setText(QStringLiteral("≡"));
    OpenObjForm->setToolTip(QStringLiteral("Show all Components on Form"));
    SpbDoSearch = named(new QToolButton(GroupBox1), "SpbDoSearch");
    SpbDoSearch->setText(QStringLiteral("?"));
    for (QToolButton* b : {OpenFormBtn, OpenObjForm, SpbDoSearch})
        buttons->addWidget(b);
    buttons->addStretch();
    info->addRow(buttons);
    components->addWidget(GroupBox1);

    // Notebook1 switches between the edit pages for the picked component. The order in which pages
    // are added below gives the indices that catalogue's page constants are passed as.
    Notebook1 = named(new QStackedWidget(TabSheet1), "Notebook1");
    components->addWidget(Notebook1, 1);

    auto* page0 = new QWidget;
    LabelRO = named(new QLabel(page0), "LabelRO");
    LabelRO->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(page0))->addWidget(LabelRO);

    auto* page1 = new QWidget;
    Objekte = tree(page1, "Objekte", false);
    (new QVBoxLayout(page1))->addWidget(Objekte);

    auto* page2 = new QWidget;
    auto* simple = new QFormLayout(page2);
    LabelCaption = named(new QLabel(page2), "LabelCaption");
    // Length limits: 120 characters for the caption and 100 for the hint; the radio group's
    // caption below allows 40.
    NewCaption = field(page2, "NewCaption", 120);
    LabelHint = named(new QLabel(page2), "LabelHint");
    NewHint = field(page2, "NewHint", 100);
    ComboCharset1 = charsetList(page2, "ComboCharset1");
    LabelHelp1 = new QLabel(page2);
    NewHelpID = field(page2, "NewHelpID");
    BtnSaveCapHint = named(new QPushButton(page2), "BtnSaveCapHint");
    BtnCapHintUndo = named(new QPushButton(QStringLiteral("Undo"), page2), "BtnCapHintUndo");
    LabelPlaceholder = named(new QLabel(page2), "LabelPlaceholder");
    LabelKeyWords = named(new QLabel(PlaceholderNames.join(u'\n'), page2), "LabelKeyWords");
    LabelKeyWords->setTextInteractionFlags(Qt::TextSelectableByMouse);
    simple->addRow(LabelCaption, NewCaption);
    simple->addRow(LabelHint, NewHint);
    simple->addRow(QString(), ComboCharset1);
    simple->addRow(LabelHelp1, NewHelpID);
    auto* simpleButtons = new QHBoxLayout;
    simpleButtons->addWidget(BtnSaveCapHint);
    simpleButtons->addWidget(BtnCapHintUndo);
    simple->addRow(simpleButtons);
    simple->addRow(LabelPlaceholder, LabelKeyWords);

    auto* page3 = new QWidget;
    auto* lists = new QVBoxLayout(page3);
    Liste = named(new QListWidget(page3), "Liste");
    // Each row can be edited in place, and every edit of a row reaches listEdited through
    // itemChanged.
    Liste->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed);
    ComboCharSet2 = charsetList(page3, "ComboCharSet2");
    LabelHelp2 = new QLabel(page3);
    NewHelpID2 = field(page3, "NewHelpID2");
    BtnSaveLists = named(new QPushButton(page3), "BtnSaveLists");
    lists->addWidget(new QLabel(QStringLiteral("Klick to Edit"), page3));
    lists->addWidget(Liste, 1);
    lists->addWidget(ComboCharSet2);
    lists->addWidget(LabelHelp2);
    lists->addWidget(NewHelpID2);
    lists->addWidget(BtnSaveLists);

    auto* page4 = new QWidget;
    auto* radios = new QFormLayout(page4);
    LabelCaption2 = named(new QLabel(page4), "LabelCaption2");
    NewCaption2 = field(page4, "NewCaption2", 40);
    LabelHint2 = named(new QLabel(page4), "LabelHint2");
    NewHint2 = field(page4, "NewHint2", 100);
    ComboCharset3 = charsetList(page4, "ComboCharset3");
    LabelHelp3 = new QLabel(page4);
    NewHelpID3 = field(page4, "NewHelpID3");
    Liste2 = named(new QListWidget(page4), "Liste2");
    Liste2->setEditTriggers(Liste->editTriggers());
    BtnSaveRadiogroup = named(new QPushButton(page4), "BtnSaveRadiogroup");
    radios->addRow(LabelCaption2, NewCaption2);
    radios->addRow(LabelHint2, NewHint2);
    radios->addRow(QString(), ComboCharset3);
    radios->addRow(LabelHelp3, NewHelpID3);
    radios->addRow(Liste2);
    radios->addRow(BtnSaveRadiogroup);

    auto* page5 = new QWidget;
    auto* search = new QVBoxLayout(page5);
    auto* searchBar = named(new QToolBar(page5), "ToolBar2");
    EditSearch = field(page5, "EditSearch");
    ToolSearch = named(new QToolButton(searchBar), "ToolSearch");
    ToolSearch->setText(QStringLiteral("Search"));
    searchBar->addWidget(EditSearch);
    searchBar->addWidget(ToolSearch);
    SuchTree = tree(page5, "SuchTree", false);
    // The search menus and variables can be edited like the main trees. SuchTree cannot; picking
    // from it loads the component through itemActivated.
    SuchMenu = tree(page5, "SuchMenu", true);
    SuchVars = tree(page5, "SuchVars", true);
    search->addWidget(searchBar);
    search->addWidget(SuchTree, 2);
    search->addWidget(SuchMenu, 1);
    search->addWidget(SuchVars, 1);

    for (QWidget* page : {page0, page1, page2, page3, page4, page5})
        Notebook1->addWidget(page);
    // The editor opens on the page that lists the form's components.
    Notebook1->setCurrentIndex(catalogue::PageObjects);

    MenuTree = tree(TabSheet2, "MenuTree", true);
    (new QVBoxLayout(TabSheet2))->addWidget(MenuTree);
    VarTree = tree(TabSheet3, "VarTree", true);
    (new QVBoxLayout(TabSheet3))->addWidget(VarTree);

    LangList = named(new QTreeWidget(TabSheet4), "LangList");
    LangList->setRootIsDecorated(false);
    LangList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LangList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LangList->setHeaderLabels({QStringLiteral("FormID"), QStringLiteral("Class"), QStringLiteral("ID"),
                               QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Items"),
                               QStringLiteral("CharSet"), QStringLiteral("HelpID")});
    LangList->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu = named(new QMenu(this), "PopupMenu");
    popDelete = named(PopupMenu->addAction(QStringLiteral("Delete")), "popDelete");
    (new QVBoxLayout(TabSheet4))->addWidget(LangList);
    connect(LangList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Delete is enabled only when the current row is also selected, so right-clicking empty
        // space offers no deletion.
        popDelete->setEnabled(LangList->currentItem() != nullptr && LangList->currentItem()->isSelected());
        PopupMenu->popup(LangList->viewport()->mapToGlobal(pos));
    });
    // Deleting the item removes its row from LangList, so that row is not saved; m_doneChanges is
    // left unchanged.
    connect(popDelete, &QAction::triggered, this, [this] { delete LangList->currentItem(); });
    // The Database tab stays hidden until UpdateLangList adds a row, and a successful save hides
    // it again.
    PageControl->setTabVisible(3, false);

    AutoAccept = named(new QCheckBox(this), "AutoAccept");
    // Checked by default, so every previewed change is stored as a row at once without pressing a
    // save button.
    AutoAccept->setChecked(true);
    root->addWidget(AutoAccept);

    popFormSelect = named(new QMenu(this), "popFormSelect");
    // The menu is rebuilt each time it opens, so it lists the forms that exist and shows which are
    // visible at that moment.
    connect(popFormSelect, &QMenu::aboutToShow, this, &TLumTranslatorForm::rebuildFormSelect);
    connect(OpenFormBtn, &QToolButton::clicked, this, [this] { popFormSelect->popup(QCursor::pos()); });
    // Clears the component details and returns to the list of the form's components, which keeps
    // what the last FindAllControls put in it.
    connect(OpenObjForm, &QToolButton::clicked, this, [this] {
        LabelClassForm->clear();
        LabelClassName->clear();
        LabelClassID->clear();
        Notebook1->setCurrentIndex(catalogue::PageObjects);
    });
    connect(SpbDoSearch, &QToolButton::clicked, this, [this] { Notebook1->setCurrentIndex(catalogue::PageSearch); });
    connect(ToolSearch, &QToolButton::clicked, this, [this] { Search(EditSearch->text()); });
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] { Search(EditSearch->text()); });

    OpenDialog = new TLumFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->SetDialogType(dtOpen);
    SaveDialog = new TLumFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->SetDialogType(dtSave);
    // The dialog's own overwrite question is turned off because ToolSaveClick asks its own merge
    // question.
    SaveDialog->SetOverwritePrompt(false);

    // Live preview and accepting.
    for (QLineEdit* edit : {NewCaption, NewHint, NewHelpID, NewCaption2, NewHint2, NewHelpID2, NewHelpID3}) {
        // textChanged also fires on setText, which is why EditComponent sets m_editorBlock while
        // it fills these fields.
        connect(edit, &QLineEdit::textChanged, this, &TLumTranslatorForm::fieldChanged);
        edit->installEventFilter(this); // key releases: auto accept
    }
    for (QComboBox* combo : {ComboCharset1, ComboCharSet2, ComboCharset3}) {
        // activated fires only on the user's choice and not on EditComponent's setCurrentIndex, so
        // loading a component never previews or accepts a charset; the ternary picks the save
        // button of the page the combo box is on.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            fieldChanged();
            autoAccept(combo == ComboCharset1     ? BtnSaveCapHint :
                           combo == ComboCharSet2 ? BtnSaveLists :
                                                    BtnSaveRadiogroup);
        });
    }
    // NewHelpID2 is not one of the key-filtered fields in eventFilter, so the list page accepts on
    // every text change instead; this is still skipped while m_editorBlock is set.
    connect(NewHelpID2, &QLineEdit::textChanged, this, [this] { autoAccept(BtnSaveLists); });
    connect(BtnSaveCapHint, &QPushButton::clicked, this, &TLumTranslatorForm::acceptSimple);
    connect(BtnSaveLists, &QPushButton::clicked, this, &TLumTranslatorForm::acceptLists);
    connect(BtnSaveRadiogroup, &QPushButton::clicked, this, &TLumTranslatorForm::acceptRadios);
    // setText goes through fieldChanged, so the live component shows the restored texts and the
    // simple page's save button becomes enabled.
    connect(BtnCapHintUndo, &QPushButton::clicked, this, [this] {
        NewCaption->setText(UndoCaption);
        NewHint->setText(UndoHint);
    });
    connect(Liste, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { listEdited(Liste, item); });
    connect(Liste2, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { listEdited(Liste2, item); });
    // A rename in any of the four editable trees goes to nodeEdited.
    for (QTreeWidget* t : {MenuTree, SuchMenu, VarTree, SuchVars})
        connect(t, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { nodeEdited(item); });
    // No save button is enabled until something has changed.
    for (QPushButton* b : {BtnSaveCapHint, BtnSaveLists, BtnSaveRadiogroup})
        b->setEnabled(false);
    buildKeyboard();
}

void TLumTranslatorForm::buildKeyboard()
{
    // Labels lead to their fields (Alt and the underlined letter), which
    // also take their names from them.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {LabelCaption, NewCaption}, {LabelHint, NewHint},     {LabelHelp1, NewHelpID},  {LabelCaption2, NewCaption2},
        {LabelHint2, NewHint2},     {LabelHelp3, NewHelpID3}, {LabelHelp2, NewHelpID2},
    };
    for (const auto& [label, buddy] : buddies)
        label->setBuddy(buddy);

    // The actions: open, save, search, accept, the check menu, the editor's
    // language. They work wherever the focus is in the editor.
    const auto shortcut = [this](const QKeySequence& keys, const char* name, auto act) {
        auto* s = new QShortcut(keys, this);
        s->setObjectName(QString::fromLatin1(name));
        // With WindowShortcut a key works while focus is anywhere in the editor, and never while
        // focus is in the program's own windows.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, act);
        return s;
    };
    shortcut(QKeySequence::Open, "ShortcutOpen", [this] { ToolOpen->click(); });
    shortcut(QKeySequence::Save, "ShortcutSave", [this] { ToolSave->click(); });
    shortcut(QKeySequence::Find, "ShortcutFind", [this] {
        PageControl->setCurrentWidget(TabSheet1);
        Notebook1->setCurrentIndex(catalogue::PageSearch);
        EditSearch->setFocus();
        EditSearch->selectAll();
    });
    // Clicks only the save buttons that are visible and enabled. Pages that are not shown are
    // hidden, so this accepts the current page only.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), "ShortcutAccept", [this] {
        for (QPushButton* b : {BtnSaveCapHint, BtnSaveLists, BtnSaveRadiogroup}) {
            if (b->isVisible() && b->isEnabled())
                b->click();
        }
    });
    // Switches the editor's language, as a click on LabelSelLang does.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_L), "ShortcutLanguage", [this] { SetEditorLanguage(!IsGerman); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_K), "ShortcutCheck", [this] {
        ToolClean->setFocus();
        ToolClean->showMenu();
    });

    // Lists: Enter loads the chosen component as a double click does;
    // Delete removes the chosen row of the database as its menu does.
    for (QTreeWidget* t : {Objekte, SuchTree}) {
        // itemActivated, from Enter or the platform's activation click, loads the node's
        // component; category nodes have no target and do nothing.
        connect(t, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
            if (QObject* c = targetOf(item))
                EditComponent(c);
        });
    }
    popDelete->setShortcut(QKeySequence::Delete);
    // WidgetShortcut makes Delete act only while LangList has focus, so Delete in a text field
    // still edits the text.
    popDelete->setShortcutContext(Qt::WidgetShortcut);
    LangList->addAction(popDelete);
    // Delete is enabled again whenever a current row exists; the context menu also requires that
    // row to be selected.
    connect(LangList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { popDelete->setEnabled(current != nullptr); });
}

void TLumTranslatorForm::SetTitle(const QString& title)
{
    LabelTitle->setText(title);
    setWindowTitle(title);
}

void TLumTranslatorForm::SetEditorLanguage(bool german)
{
    IsGerman = german;
    // Chooses the German or the English literal on each call; both are read as UTF-8.
    const auto t = [german](const char* de, const char* en) {
        return german ? QString::fromUtf8(de) : QString::fromUtf8(en);
    };
    popNoneTrans->setText(t("Nicht übersetzte Komponenten finden", "Find none translated components"));
    popCleanDB->setText(t("Ungenutze Einträge aus DB entfernen", "Clean unused entries in db"));
    AutoAccept->setText(t("Änderungen automatisch übernehmen", "Auto Accept Changes"));
    ToolOpen->setText(t("Öffnen", "Open"));
    ToolSave->setText(t("Speichern", "Save"));
    ToolClean->setText(t("Checken", "Check"));
    // The label names the editor's current language; a click on it or Ctrl+L switches to the other
    // language.
    LabelSelLang->setText(t("Deutsch", "English"));
    PageControl->setTabText(0, t("Komponenten", "Components"));
    PageControl->setTabText(1, t("Menüs", "Menus"));
    PageControl->setTabText(2, t("Variablen", "Variables"));
    PageControl->setTabText(3, t("Datenbank", "Database"));
    Label4->setText(t("Klasse", "Class"));
    LabelRO->setText(t("Schreibgeschützte Komponente", "Read-Only Component"));
    for (QPushButton* b : {BtnSaveCapHint, BtnSaveLists, BtnSaveRadiogroup})
        b->setText(t("Übernehmen", "Accept Changes"));
    LabelCaption->setText(t("&Titel", "&Caption"));
    // The radio page reuses the simple page's label texts, including their '&' mnemonics.
    LabelCaption2->setText(LabelCaption->text());
    LabelHint->setText(t("&Hinweis", "&Hint"));
    LabelHint2->setText(LabelHint->text());
    // These two texts are not shown here; CleanDBClick passes them to CleanUnused in the editor's
    // language.
    RemoveStrCompo = t("Eintrag aus Datenbank entfernen ?", "Remove entry from database");
    RemoveStrTitel = t("Komponente nicht in Anwendung gefunden", "Unable to find component in form");
    LabelPlaceholder->setText(t("Platzhalter", "Placeholder"));
    for (QLabel* l : {LabelHelp1, LabelHelp2, LabelHelp3})
        l->setText(t("&Kontexthilfe", "Conte&xt Help"));
    // What a screen reader calls the controls without a label of their own,
    // and the keys of the tool bar's buttons.
    for (QComboBox* c : {ComboCharset1, ComboCharSet2, ComboCharset3})
        c->setAccessibleName(t("Zeichensatz", "Character set"));
    const std::pair<QWidget*, QString> names[] = {
        {Objekte, t("Komponenten des Fensters", "Components of the window")},
        {Liste, t("Einträge", "Items")},
        {Liste2, t("Einträge", "Items")},
        {EditSearch, t("Suchen nach", "Search for")},
        {SuchTree, t("Gefundene Komponenten", "Components found")},
        {SuchMenu, t("Gefundene Menüs", "Menus found")},
        {SuchVars, t("Gefundene Variablen", "Variables found")},
        {MenuTree, t("Menüs", "Menus")},
        {VarTree, t("Variablen", "Variables")},
        {LangList, t("Datenbank", "Database")},
        {ToolBar1, t("Werkzeuge", "Tools")},
        {OpenFormBtn, t("Anderes Fenster öffnen", "Open another window")},
        {OpenObjForm, t("Alle Komponenten des Fensters", "All components of the window")},
        {SpbDoSearch, t("Suchen", "Search")},
    };
    for (const auto& [w, name] : names)
        w->setAccessibleName(name);
    // Tooltips are built from the button texts that were just set, so they follow the editor's
    // language.
    ToolOpen->setToolTip(ToolOpen->text() + t(" (Strg+O)", " (Ctrl+O)"));
    ToolSave->setToolTip(ToolSave->text() + t(" (Strg+S)", " (Ctrl+S)"));
    ToolClean->setToolTip(ToolClean->text() + t(" (Strg+K)", " (Ctrl+K)"));
    SpbDoSearch->setToolTip(t("Suchen (Strg+F)", "Search (Ctrl+F)"));
    LabelSelLang->setToolTip(t("Sprache des Editors (Strg+L)", "Language of the editor (Ctrl+L)"));
}

void TLumTranslatorForm::error(const QString& text)
{
    // TLumTranslator sets this handler to forward to its OnError; without a handler the message is
    // dropped.
    if (OnTransFormError)
        OnTransFormError(text);
}

void TLumTranslatorForm::remindUnsaved()
{
    // Only informs the user: the open or close that called it goes on afterwards.
    QMessageBox::information(this, windowTitle(),
                             IsGerman ? QString::fromUtf8("Es wurden Änderungen an Komponenten vorgenommen\r\n"
                                                          "Vergessen Sie nicht zu speichern...") :
                                        QStringLiteral("Several changes are made to the language list\r\n"
                                                       "Dont forget to save..."));
}

QString TLumTranslatorForm::putIn(const QString& text) const
{
    // Texts shown in the editor go through PutPlaceHolderIn, and texts written back to live
    // controls go through FillPlaceHolder (fill); without fLumCustom both return the text
    // unchanged.
    return fLumCustom ? fLumCustom->PutPlaceHolderIn(text) : text;
}

QString TLumTranslatorForm::fill(const QString& text) const
{
    return fLumCustom ? fLumCustom->FillPlaceHolder(text) : text;
}

void TLumTranslatorForm::TransAktiv(QWidget* control)
{
    // Does nothing while already in edit mode, so a second call neither moves nor refills the
    // editor.
    if (!m_editModus) {
        if (!m_filterInstalled) {
            // The application-wide filter is installed once and kept for the editor's life;
            // m_editModus decides whether it intercepts anything.
            qApp->installEventFilter(this);
            m_filterInstalled = true;
        }
        m_editModus = true;
        // IsGerman has already been set by OpenEditor; this applies it to every text.
        SetEditorLanguage(IsGerman);
        if (control) {
            // Beside the window, on its screen where there is room.
            const QWidget* top = control->window();
            // For a window whose frame's top-right corner is at (900, 100), the editor goes to
            // (908, 100), or to the screen's top-left corner when that point lies outside the
            // screen's available area.
            QPoint at = top->frameGeometry().topRight() + QPoint(8, 0);
            if (const QScreen* screen = top->screen(); screen && !screen->availableGeometry().contains(at))
                at = screen->availableGeometry().topLeft();
            move(at);
        }
        show();
        raise();
        activateWindow();
        // MenuForm holds the class name of the form whose components fill the trees; Edit_Control
        // refills the trees when a click lands on a form of another class.
        MenuForm.clear();
        if (control) {
            FindAllControls(control->window());
            MenuForm = vcl::ClassName(control->window());
        }
    }
}

bool TLumTranslatorForm::isApplicationWindow(const QWidget* top) const
{
    // While a modal widget is active nothing is intercepted, so message boxes and file dialogs,
    // including the editor's own, work normally; only forms listed by Application::Forms count as
    // program windows.
    if (!top || top == this || QApplication::activeModalWidget())
        return false;
    for (TForm* form : Application::Forms()) {
        if (form == top)
            return true;
    }
    return false;
}

bool TLumTranslatorForm::eventFilter(QObject* watched, QEvent* event)
{
    // Clicks on the language label switch the editor's language and are consumed.
    if (watched == LabelSelLang && event->type() == QEvent::MouseButtonRelease) {
        SetEditorLanguage(!IsGerman);
        return true;
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType()) {
        // Auto accept after each key released in the page's fields, when
        // the key went down in one of them: the release of the Enter that
        // closed the save dialog arrives here after the save, and must not
        // accept the saved caption again.
        QPushButton* accept = nullptr;
        if (watched == NewCaption || watched == NewHint || watched == NewHelpID)
            accept = BtnSaveCapHint;
        else if (watched == NewCaption2 || watched == NewHint2)
            accept = BtnSaveRadiogroup;
        if (accept) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress) {
                // A key is remembered when pressed. A normal release removes it and accepts only
                // if it was there; an auto-repeat release only checks it, so holding a key accepts
                // repeatedly and keeps the key for the final release.
                m_keysDown.insert(key->key());
            } else if (key->isAutoRepeat() ? m_keysDown.contains(key->key()) : m_keysDown.remove(key->key())) {
                autoAccept(accept);
            }
        }
    }
    // Whichever window is active: the first click on another window comes
    // while the editor still is, and must be picked as every later one.
    // The editor's own events pass on below (isApplicationWindow).
    if (!m_editModus || !watched->isWidgetType())
        return TForm::eventFilter(watched, event);
    const auto* widget = static_cast<QWidget*>(watched);
    // Only mouse presses, double clicks, releases, key presses and shortcuts are intercepted;
    // painting, focus and other events pass through.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        break;
    default:
        return TForm::eventFilter(watched, event);
    }
    if (!isApplicationWindow(widget->window()))
        return TForm::eventFilter(watched, event);
    // Keyboard input to the program's windows is swallowed while editing, so typing and shortcuts
    // cannot act on them.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut)
        return true;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Right and middle clicks pass, so context menus still open.
    if (mouse->button() != Qt::LeftButton)
        return TForm::eventFilter(watched, event);
    // Left releases are always swallowed, so a control's action that runs on release never runs
    // while picking.
    if (event->type() == QEvent::MouseButtonRelease)
        return true;
    // A left press or double click goes to Edit_Control, whose result decides whether the event is
    // consumed.
    return Edit_Control(mouse->globalPosition().toPoint());
}

bool TLumTranslatorForm::Edit_Control(const QPoint& globalPos)
{
    // widgetAt gives the innermost widget under the cursor, which may be a part of a control
    // rather than a component.
    QWidget* under = QApplication::widgetAt(globalPos);
    // A control the window built itself, whose words are one of its text
    // list's rows (or a part of such a control: a spin box's edit): the
    // row is shown among the window's variable texts, ready to be renamed.
    for (QWidget* w = under; w && !w->isWindow(); w = w->parentWidget()) {
        // MarkOf gives the marked TMyVars and the row for a control built from a text list; when
        // it gives none, the walk climbs to the parent widget.
        const auto [vars, row] = TMyVars::MarkOf(w);
        if (!vars)
            continue;
        TForm* form = vcl::OwnerForm(vars);
        if (!form)
            break;
        if (vcl::ClassName(form) != MenuForm) {
            FindAllControls(form);
            MenuForm = vcl::ClassName(form);
        }
        for (int i = 0; i < VarTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = VarTree->topLevelItem(i);
            // Only the root that targets this TMyVars and has that row as a child is used; when
            // none qualifies, the walk stops and the click is handled as a component pick below.
            if (targetOf(root) != vars || row < 0 || row >= root->childCount())
                continue;
            root->setExpanded(true);
            VarTree->setCurrentItem(root->child(row));
            VarTree->scrollToItem(root->child(row));
            PageControl->setCurrentWidget(TabSheet3);
            raise();
            return true;
        }
        break;
    }
    // The windowed control: the toolkit's inner parts (a tab bar, a
    // viewport) stand for the component they belong to, and controls that
    // draw on their parent (labels, speed and tool buttons, shapes) for
    // that parent, which picks them among its children below.
    const auto drawsOnParent = [](const QWidget* w) {
        for (const char* cls : {"TLabel", "TSpeedButton", "TToolButton", "TShape", "TImage", "TBevel"}) {
            if (w->inherits(cls))
                return true;
        }
        return false;
    };
    // Climbs until the widget is a component that draws itself. For example, a click on a label
    // inside a panel ends on the panel, which then picks the label among its children by position.
    while (under && (!vcl::IsComponent(under) || drawsOnParent(under)))
        under = under->parentWidget();
    if (!under)
        return false;
    TForm* form = vcl::OwnerForm(under);
    if (!form) {
        // The error is reported but the click is still consumed, so it does not reach the control.
        error(QStringLiteral("ERROR Edit_Control - CurrentForm no Owner"));
        return true;
    }
    if (vcl::ClassName(form) != MenuForm) {
        FindAllControls(form);
        MenuForm = vcl::ClassName(form);
    }
    shell::OutputDebugString(QStringLiteral("Comp -> ") + under->objectName());
    // Looks among the form's components for one under the point: a direct child of the climbed
    // widget, or any control that is not a container on a visible TPage. The first hit in
    // ownership order is edited.
    for (QObject* c : vcl::OwnedComponents(form)) {
        auto* w = qobject_cast<QWidget*>(c);
        if (!w)
            continue;
        bool candidate = w->parentWidget() == under;
        if (!candidate && qobject_cast<TPage*>(w->parentWidget()) && w->parentWidget()->isVisible()) {
            candidate = !c->inherits("QGroupBox") && !c->inherits("TPanel") && !c->inherits("TTabSheet")
                && !c->inherits("TPageControl");
        }
        if (!candidate || !w->isVisible() || !catalogue::IsPickable(c))
            continue;
        const QPoint p = w->mapFromGlobal(globalPos);
        if (p.x() >= 0 && p.y() >= 0 && p.x() <= w->width() && p.y() <= w->height()) {
            EditComponent(c);
            return true;
        }
    }
    // When no child is hit, the climbed widget itself is edited.
    EditComponent(under);
    // Returning false lets the press reach a TPageControl when browsing is allowed, so its tabs
    // can be switched while picking; every other press is consumed.
    return !(AllowPageControlBrowse && under->inherits("TPageControl"));
}

void TLumTranslatorForm::EditComponent(QObject* component)
{
    // Silences fieldChanged, listEdited, nodeEdited and autoAccept while the fields are filled, so
    // loading a component neither previews, enables a save button nor accepts anything.
    m_editorBlock = true;
    // Enables again the fields that a previously loaded component may have left disabled.
    for (QWidget* w : {static_cast<QWidget*>(NewCaption), static_cast<QWidget*>(NewCaption2),
                       static_cast<QWidget*>(NewHint), static_cast<QWidget*>(LabelHint)})
        w->setEnabled(true);
    LabelClassID->clear();
    NewHelpID->clear();
    NewHelpID2->clear();
    NewHelpID3->clear();
    // Redirect may put another object in place of the clicked one; everything from here on uses c.
    QObject* c = catalogue::Redirect(component);
    EditorClass = c;
    EditorCName = vcl::ClassName(c).toLower();
    // Load reads the component's texts and chooses the page, and passes each text through putIn
    // before it is shown.
    const catalogue::Loaded loaded = catalogue::Load(c, [this](const QString& t) { return putIn(t); });
    if (loaded.page != catalogue::PageReadOnly) {
        LabelClassID->setText(c->objectName());
        const int charsetIndex = IndexFromCharset(loaded.CharSet);
        if (loaded.page == catalogue::PageSimple) {
            NewCaption->setText(loaded.Caption);
            NewHint->setText(loaded.Hint);
            ComboCharset1->setCurrentIndex(charsetIndex);
            NewHelpID->setText(loaded.HelpID);
            // A caption for which IsCaptionHeld is true for this name is shown but cannot be
            // edited.
            const bool held = catalogue::IsCaptionHeld(c->objectName());
            NewCaption->setEnabled(!held);
        } else if (loaded.page == catalogue::PageRadios) {
            NewCaption2->setText(loaded.Caption);
            NewHint2->setText(loaded.Hint);
            ComboCharset3->setCurrentIndex(charsetIndex);
            NewHelpID3->setText(loaded.HelpID);
            NewCaption2->setEnabled(!catalogue::IsCaptionHeld(c->objectName()));
            Liste2->clear();
            for (const QString& row : loaded.Rows) {
                auto* item = new QListWidgetItem(row, Liste2);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
        } else {
            // Text lists keep the combo box's current charset; only the other list components set
            // it from the loaded value.
            if (!catalogue::IsTextList(c))
                ComboCharSet2->setCurrentIndex(charsetIndex);
            NewHelpID2->setText(loaded.HelpID);
            Liste->clear();
            for (const QString& row : loaded.Rows) {
                auto* item = new QListWidgetItem(row, Liste);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            }
        }
        Notebook1->setCurrentIndex(loaded.page);
    }
    // A read-only name or an empty ID, as for an unnamed component, sends Notebook1 to the
    // read-only page even after Load chose another page.
    if (catalogue::IsReadOnlyName(LabelClassID->text()))
        LabelClassID->clear();
    if (LabelClassID->text().isEmpty())
        Notebook1->setCurrentIndex(catalogue::PageReadOnly);
    LabelCaption->setEnabled(NewCaption->isEnabled());
    LabelCaption2->setEnabled(NewCaption2->isEnabled());
    // Snapshot used by the Undo button and by changeEvent to restore a caption left blank.
    UndoCaption = NewCaption->text();
    UndoHint = NewHint->text();
    for (QPushButton* b : {BtnSaveCapHint, BtnSaveLists, BtnSaveRadiogroup})
        b->setEnabled(false);
    // The class and form labels become the Class and FormID columns when the component is
    // accepted.
    LabelClassName->setText(vcl::ClassName(c));
    LabelClassForm->setText(ownerName(c));
    PageControl->setCurrentWidget(TabSheet1);
    raise();
    m_editorBlock = false;
}

void TLumTranslatorForm::fieldChanged()
{
    if (m_editorBlock)
        return;
    QObject* c = EditorClass;
    auto* sender = QObject::sender();
    // With no component picked there is nothing to preview; only the list page's charset combo box
    // reports this as an error.
    if (!c) {
        if (sender == ComboCharSet2)
            error(QStringLiteral("ERROR ComboCharSet2 Not assigned EditorClass"));
        return;
    }
    const QString& cls = EditorCName;
    if (sender == NewCaption || sender == NewCaption2) {
        // Previews on the live component at once, with placeholders filled through fill.
        catalogue::PreviewCaption(c, cls, fill(static_cast<QLineEdit*>(sender)->text()));
    } else if (sender == NewHint || sender == NewHint2) {
        catalogue::PreviewHint(c, cls, fill(static_cast<QLineEdit*>(sender)->text()));
    } else if (sender == NewHelpID || sender == NewHelpID2 || sender == NewHelpID3) {
        catalogue::PreviewHelpID(c, cls, static_cast<QLineEdit*>(sender)->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        catalogue::PreviewCharset(c, cls, CharsetFromIndex(combo->currentIndex()));
    }
    // Enables the save button of the sender's page: simple-page fields, then list-page fields, and
    // everything else the radio page; for example, NewHint2 enables BtnSaveRadiogroup.
    if (sender == NewCaption || sender == NewHint || sender == NewHelpID || sender == ComboCharset1)
        BtnSaveCapHint->setEnabled(true);
    else if (sender == NewHelpID2 || sender == ComboCharSet2)
        BtnSaveLists->setEnabled(true);
    else
        BtnSaveRadiogroup->setEnabled(true);
}

void TLumTranslatorForm::listEdited(QListWidget* list, QListWidgetItem* item)
{
    if (m_editorBlock || !item)
        return;
    // The cleaned text is written back under m_editorBlock, so the itemChanged that this raises
    // does not re-enter.
    const QString text = cleanEdit(item->text());
    m_editorBlock = true;
    item->setText(text);
    m_editorBlock = false;
    if (EditorClass)
        catalogue::PreviewRow(EditorClass, EditorCName, list->row(item), list == Liste2 ? text : fill(text));
    QPushButton* accept = list == Liste ? BtnSaveLists : BtnSaveRadiogroup;
    accept->setEnabled(true);
    autoAccept(accept);
}

void TLumTranslatorForm::autoAccept(QPushButton* button)
{
    // Does nothing during code-driven fills or when the check box is off; the save button then
    // stays enabled for a manual accept.
    if (!m_editorBlock && AutoAccept->isChecked())
        button->click();
}

// Puts ';' after each item: rows "One" and "Two" give "One;Two;", and an empty list gives an empty
// string.
static QString joinItems(const QListWidget* list)
{
    QString items;
    for (int i = 0; i < list->count(); ++i)
        items += list->item(i)->text() + u';';
    return items;
}

void TLumTranslatorForm::acceptSimple()
{
    // Accepts only when the simple page is shown, so its fields are never stored while another
    // page is in use.
    if (Notebook1->currentIndex() != catalogue::PageSimple)
        return;
    UpdateLangList(LabelClassForm->text(), LabelClassName->text(), NewHelpID->text(), ComboCharset1->currentIndex(),
                   QString(), NewHint->text(), NewCaption->text(), LabelClassID->text());
}

void TLumTranslatorForm::acceptLists()
{
    // Accepts only when the list page is shown; the list rows become the Items column, with no
    // caption or hint.
    if (Notebook1->currentIndex() != catalogue::PageLists)
        return;
    UpdateLangList(LabelClassForm->text(), LabelClassName->text(), NewHelpID2->text(), ComboCharSet2->currentIndex(),
                   joinItems(Liste), QString(), QString(), LabelClassID->text());
}

void TLumTranslatorForm::acceptRadios()
{
    // Accepts only when the radio page is shown; a radio group stores its caption, hint and rows
    // together.
    if (Notebook1->currentIndex() != catalogue::PageRadios)
        return;
    UpdateLangList(LabelClassForm->text(), LabelClassName->text(), NewHelpID3->text(), ComboCharset3->currentIndex(),
                   joinItems(Liste2), NewHint2->text(), NewCaption2->text(), LabelClassID->text());
}

void TLumTranslatorForm::UpdateLangList(const QString& FormID, const QString& Class, const QString& HelpID,
                                        int CharsetIndex, const QString& Items, QString Hint, QString Caption,
                                        const QString& ID)
{
    // Captions and hints lose their separators here; items were already cleaned as they were
    // edited.
    Caption = stripSeparators(Caption);
    Hint = stripSeparators(Hint);
    QTreeWidgetItem* row = nullptr;
    // Searches from the last row up for one with the same form, class and ID, ignoring case, and
    // overwrites it; accepting the same component twice therefore leaves one row with the latest
    // texts. If none is found a row is appended.
    for (int i = LangList->topLevelItemCount() - 1; i >= 0 && !row; --i) {
        QTreeWidgetItem* r = LangList->topLevelItem(i);
        if (r->text(0).compare(FormID, Qt::CaseInsensitive) == 0 && r->text(1).compare(Class, Qt::CaseInsensitive) == 0
            && r->text(2).compare(ID, Qt::CaseInsensitive) == 0)
            row = r;
    }
    if (!row)
        row = new QTreeWidgetItem(LangList);
    // The column order matches LangList's header labels and PendingRows; the charset is stored as
    // the number CharsetFromIndex gives, not as the combo index.
    const QStringList columns = {
        FormID, Class, ID, Caption, Hint, Items, QString::number(CharsetFromIndex(CharsetIndex)), HelpID};
    for (int i = 0; i < columns.size(); ++i)
        row->setText(i, columns[i]);
    PageControl->setTabVisible(3, true);
    // m_doneChanges makes opening another file and closing the editor remind the user to save.
    m_doneChanges = true;
}

QList<TLangRow> TLumTranslatorForm::PendingRows() const
{
    // Reads each row's columns back in header order; the rows keep their LangList order.
    QList<TLangRow> rows;
    for (int i = 0; i < LangList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = LangList->topLevelItem(i);
        TLangRow row;
        row.FormID = r->text(0);
        row.Class = r->text(1);
        row.ID = r->text(2);
        row.Caption = r->text(3);
        row.Hint = r->text(4);
        row.Items = r->text(5);
        row.CharSet = r->text(6);
        row.HelpID = r->text(7);
        rows.append(row);
    }
    return rows;
}

void TLumTranslatorForm::resetCategories()
{
    // Must follow every clear of the trees that categoryNode fills, since the map holds raw
    // pointers to their nodes.
    m_categories.clear();
}

QTreeWidgetItem* TLumTranslatorForm::categoryNode(QTreeWidget* t, const QString& text)
{
    // One category node per tree and text, made on first use, so components of the same category
    // share a parent node.
    QTreeWidgetItem*& node = m_categories[t][text];
    if (!node)
        node = new QTreeWidgetItem(t, {text});
    return node;
}

void TLumTranslatorForm::addMenuItems(QTreeWidget* t, QTreeWidgetItem* parent, QObject* level,
                                      const QString& searchText)
{
    QList<TMenuItem*> items;
    if (auto* menu = qobject_cast<TMenu*>(level)) {
        for (int i = 0; i < menu->Count(); ++i)
            items << menu->Items(i);
    } else if (auto* item = qobject_cast<TMenuItem*>(level)) {
        for (int i = 0; i < item->Count(); ++i)
            items << item->Items(i);
    }
    for (TMenuItem* item : items) {
        if (!item || catalogue::IsReadOnlyName(item->objectName()))
            break; // ends the listing of this level
        // Separator items have the caption "-" and are not listed.
        if (item->Caption() == u"-")
            continue;
        const QString caption = QString(item->Caption()).remove(u'&');
        // An item whose caption, with '&' removed and lower-cased, lacks the search text is not
        // listed, but its submenu is searched under the same parent. For example, searching "save"
        // lists File > Save As directly beneath the menu's root.
        if (!searchText.isEmpty() && !caption.toLower().contains(searchText)) {
            addMenuItems(t, parent, item, searchText);
            continue;
        }
        // A matching item is shown through putIn and is editable; its own submenu is listed
        // beneath it.
        auto* node = new QTreeWidgetItem(parent, {putIn(caption)});
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        setTarget(node, item);
        addMenuItems(t, node, item, searchText);
    }
}

void TLumTranslatorForm::addVarNode(QTreeWidget* t, QObject* vars, const QStringList& onlyMatching, bool all)
{
    // The root is named after the list, and each string becomes an editable child. When all is
    // false only strings containing onlyMatching's first entry are added; an empty list matches
    // every string.
    auto* root = new QTreeWidgetItem(t, {putIn(vars->objectName())});
    setTarget(root, vars);
    const QStringList texts = catalogue::TextListStrings(vars);
    for (int i = 0; i < texts.size(); ++i) {
        if (!all && !texts[i].toLower().contains(onlyMatching.value(0)))
            continue;
        auto* node = new QTreeWidgetItem(root, {putIn(texts[i])});
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        // The index is kept so that nodeEdited changes the right string even when filtering
        // skipped some rows.
        setTarget(node, vars, i);
    }
}

void TLumTranslatorForm::FindAllControls(QWidget* form, const QString& searchText)
{
    if (!form) {
        error(QStringLiteral("ERROR FindAllControls - No Control assigned"));
        return;
    }
    // A search appends to the search trees, which Search clears once for all forms; a listing
    // clears the main trees first.
    const bool searching = !searchText.isEmpty();
    const QString lower = searchText.toLower();
    QTreeWidget* components = searching ? SuchTree : Objekte;
    QTreeWidget* menus = searching ? SuchMenu : MenuTree;
    QTreeWidget* vars = searching ? SuchVars : VarTree;
    // Creating nodes and setting their data raises itemChanged, which must not reach nodeEdited
    // while the trees are built.
    m_editorBlock = true;
    if (!searching) {
        Objekte->clear();
        VarTree->clear();
        MenuTree->clear();
        resetCategories();
    }
    for (QObject* c : vcl::OwnedComponents(form)) {
        const catalogue::Role role = catalogue::RoleOf(c);
        if (role == catalogue::Role::Menu) {
            if (catalogue::IsReadOnlyName(c->objectName()))
                continue;
            // In a search the root is built detached and kept only if at least one menu item
            // matched.
            if (searching) {
                auto* root = new QTreeWidgetItem({putIn(c->objectName())});
                addMenuItems(menus, root, c, lower);
                if (root->childCount() > 0)
                    menus->addTopLevelItem(root);
                else
                    delete root;
            } else {
                auto* root = new QTreeWidgetItem(menus, {putIn(c->objectName())});
                addMenuItems(menus, root, c, QString());
            }
            continue;
        }
        if (role == catalogue::Role::Variables) {
            if (!searching)
                addVarNode(vars, c);
            else if (catalogue::MatchesSearch(c, lower))
                addVarNode(vars, c, {lower}, false);
            continue;
        }
        // A search tests the texts first: few components match, and the
        // name is read only for those.
        if (searching && !catalogue::MatchesSearch(c, lower))
            continue;
        const QString name = c->objectName();
        if (catalogue::IsReadOnlyName(name))
            continue;
        // A component may fall into several categories and then appears once under each, every
        // node targeting it.
        const QStringList categories = catalogue::Categories(
            c, searching ? catalogue::Listing::Search : catalogue::Listing::Components);
        for (const QString& category : categories) {
            auto* node = new QTreeWidgetItem(categoryNode(components, category), {name});
            setTarget(node, c);
        }
    }
    m_editorBlock = false;
    if (!searching) {
        // The Menus and Variables tabs are shown only when the form has menus or text lists.
        PageControl->setTabVisible(1, MenuTree->topLevelItemCount() > 0);
        PageControl->setTabVisible(2, VarTree->topLevelItemCount() > 0);
        PageControl->setCurrentWidget(TabSheet1);
        Notebook1->setCurrentIndex(catalogue::PageObjects);
    }
}

bool TLumTranslatorForm::isForbidden(const QWidget* form) const
{
    // Compared after trimming and ignoring case, so an entry " tAboutForm " also excludes the
    // class TAboutForm.
    const QString cls = vcl::ClassName(form).trimmed();
    for (const QString& f : ForbiddenForms) {
        if (f.trimmed().compare(cls, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QWidget*> TLumTranslatorForm::otherForms() const
{
    // The program's forms except the editor and the forbidden ones; search, the untranslated
    // check, the form menu and closing all use this list.
    QList<QWidget*> forms;
    for (TForm* form : Application::Forms()) {
        if (form && form != this && !isForbidden(form))
            forms << form;
    }
    return forms;
}

void TLumTranslatorForm::Search(const QString& text)
{
    // An empty search only beeps and leaves the previous results in place.
    if (text.isEmpty()) {
        SettingsBeep(4000, 10);
        return;
    }
    // The trees are cleared under the block and the category map is reset, since the nodes it
    // pointed to are gone.
    m_editorBlock = true;
    SuchTree->clear();
    SuchVars->clear();
    SuchMenu->clear();
    m_editorBlock = false;
    resetCategories();
    Notebook1->setCurrentIndex(catalogue::PageSearch);
    // Each form appends its matches to the same three trees.
    for (QWidget* form : otherForms())
        FindAllControls(form, text);
    SuchTree->expandAll();
    SuchMenu->expandAll();
    SuchVars->expandAll();
}

// Unlike addMenuItems the result is flat: each untranslated item is added directly to parent, and
// every submenu is searched with that same parent whether its own item was translated or not.
void TLumTranslatorForm::addUntranslatedMenuItems(QTreeWidgetItem* parent, QObject* level, const QStringList& lines)
{
    QList<TMenuItem*> items;
    if (auto* menu = qobject_cast<TMenu*>(level)) {
        for (int i = 0; i < menu->Count(); ++i)
            items << menu->Items(i);
    } else if (auto* item = qobject_cast<TMenuItem*>(level)) {
        for (int i = 0; i < item->Count(); ++i)
            items << item->Items(i);
    }
    for (TMenuItem* item : items) {
        if (!item || catalogue::IsReadOnlyName(item->objectName()))
            break;
        if (item->Caption() == u"-")
            continue;
        // The check is keyed by program ident, application title, owning form, the class TMenuItem
        // and the item's name.
        if (!IsTranslated(lines, ProgramIdent, Application::Title(), ownerName(item), QStringLiteral("TMenuItem"),
                          item->objectName())) {
            auto* node = new QTreeWidgetItem(parent, {putIn(QString(item->Caption()).remove(u'&'))});
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            setTarget(node, item);
        }
        addUntranslatedMenuItems(parent, item, lines);
    }
}

void TLumTranslatorForm::FindUntranslated(const QString& fileName)
{
    TLdbText text;
    QString why;
    // An unreadable file gives a warning with its reason, and the trees are left untouched.
    if (!ReadLdbFile(fileName, text, &why)) {
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    m_editorBlock = true;
    SuchTree->clear();
    SuchVars->clear();
    SuchMenu->clear();
    resetCategories();
    Notebook1->setCurrentIndex(catalogue::PageSearch);
    const QString title = Application::Title();
    for (QWidget* form : otherForms()) {
        const QString formName = form->objectName();
        for (QObject* c : vcl::OwnedComponents(form)) {
            const QString name = c->objectName();
            if (catalogue::IsReadOnlyName(name))
                continue;
            if (c->inherits("TMenu")) {
                // Menu roots are added even when no item under them is untranslated, unlike in
                // Search.
                auto* root = new QTreeWidgetItem({putIn(name)});
                addUntranslatedMenuItems(root, c, text.Lines);
                SuchMenu->addTopLevelItem(root);
                continue;
            }
            if (catalogue::IsTextList(c)) {
                const QStringList texts = catalogue::TextListStrings(c);
                // Text lists also pass their number of strings to IsTranslated.
                if (!IsTranslated(text.Lines, ProgramIdent, title, formName, vcl::ClassName(c), name,
                                  int(texts.size())))
                    addVarNode(SuchVars, c);
                continue;
            }
            const QStringList categories = catalogue::Categories(c, catalogue::Listing::Untranslated);
            // Components for which Categories returns nothing, or that IsTranslated finds in the
            // file, are skipped.
            if (categories.isEmpty()
                || IsTranslated(text.Lines, ProgramIdent, title, formName, vcl::ClassName(c), name))
                continue;
            for (const QString& category : categories)
                setTarget(new QTreeWidgetItem(categoryNode(SuchTree, category), {name}), c);
        }
    }
    m_editorBlock = false;
    SuchTree->expandAll();
    SuchMenu->expandAll();
    SuchVars->expandAll();
}

void TLumTranslatorForm::nodeEdited(QTreeWidgetItem* item)
{
    // Top-level nodes, which stand for the menus and text lists themselves, are never renamed.
    if (m_editorBlock || !item || !item->parent())
        return;
    QObject* target = targetOf(item);
    if (!target)
        return;
    const QString text = cleanEdit(item->text(0));
    m_editorBlock = true;
    item->setText(0, text);
    m_editorBlock = false;
    // A menu item's caption is set directly, without fill, and is stored as a TMenuItem row with
    // the default charset and no hint.
    if (auto* menuItem = qobject_cast<TMenuItem*>(target)) {
        menuItem->SetCaption(text);
        UpdateLangList(ownerName(menuItem), QStringLiteral("TMenuItem"), QString(), DefaultCharsetIndex, QString(),
                       QString(), text, menuItem->objectName());
        return;
    }
    if (!catalogue::IsTextList(target)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Control not supported,please use default translation dialog"));
        return;
    }
    // The string at the node's stored index is replaced; the whole list is then read back and
    // joined, so the row holds every string, such as "A;B;C;", not only the edited one.
    catalogue::SetTextListString(target, item->data(0, IndexRole).toInt(), fill(text));
    QString items;
    for (const QString& s : catalogue::TextListStrings(target))
        items += putIn(s) + u';';
    UpdateLangList(ownerName(target), vcl::ClassName(target), QString(), DefaultCharsetIndex, items, QString(),
                   QString(), target->objectName());
}

void TLumTranslatorForm::rebuildFormSelect()
{
    popFormSelect->clear();
    for (QWidget* form : otherForms()) {
        // The menu text is the class name without its first letter, so TMainForm is listed as
        // MainForm; forms that are already visible are disabled.
        QAction* action = popFormSelect->addAction(vcl::ClassName(form).mid(1));
        action->setEnabled(!form->isVisible());
        // Held as a QPointer, so a form deleted before the action fires is not shown.
        QPointer<QWidget> chosen = form;
        // Before the chosen form is shown, the form opened last through this menu is closed; the
        // choice is remembered by its text with '&' removed, which is also how closeEvent finds
        // it.
        connect(action, &QAction::triggered, this, [this, chosen, action] {
            if (!LastOpenWindow.isEmpty()) {
                for (QWidget* f : otherForms()) {
                    if (vcl::ClassName(f).mid(1) == LastOpenWindow)
                        f->close();
                }
            }
            if (chosen)
                chosen->show();
            LastOpenWindow = QString(action->text()).remove(u'&');
        });
    }
}

QString TLumTranslatorForm::chooseFile(TLumFileDialog* dialog)
{
    // Clears the previous name, so each dialog starts empty; a cancelled dialog gives an empty
    // string.
    dialog->SetFileName(QString());
    return dialog->Execute() ? dialog->FileName() : QString();
}

void TLumTranslatorForm::ToolOpenClick()
{
    if (m_doneChanges)
        remindUnsaved();
    OpenDialog->SetFilter(languageFilter());
    const QString file = chooseFile(OpenDialog);
    // The chosen file is applied to all windows through the shared applier; a failure with an
    // empty reason gives no message.
    if (!file.isEmpty() && Applier) {
        QString why;
        if (!Applier->SetLanguage(file, &why) && !why.isEmpty())
            QMessageBox::warning(this, windowTitle(), why);
    }
}

bool TLumTranslatorForm::confirmMerge(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString text = IsGerman ?
        QString::fromUtf8("„%1“ gibt es bereits.\r\nDie Änderungen werden in die Datei eingefügt: die Zeilen der "
                          "geänderten Komponenten werden ersetzt, alle anderen Zeilen bleiben.\r\n\r\n"
                          "Änderungen in diese Datei einfügen?")
            .arg(name) :
        QStringLiteral("\"%1\" exists already.\r\nThe changes are merged into it: the lines of the changed "
                       "components are replaced, all other lines stay.\r\n\r\nMerge the changes into this file?")
            .arg(name);
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
    // Yes is the default, so Enter merges.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString TLumTranslatorForm::languageFilter() const
{
    return IsGerman ? QStringLiteral("Sprachdateien (*.ldb)|*.ldb") : QStringLiteral("Language files (*.ldb)|*.ldb");
}

void TLumTranslatorForm::ToolSaveClick()
{
    // Nothing translated: a save would write a language file without a
    // row, which then overrides nothing and hides that nothing was kept.
    if (PendingRows().isEmpty()) {
        const QString text = IsGerman ?
            QString::fromUtf8("Es gibt keine übersetzte Zeile. Trotzdem eine leere Sprachdatei speichern?") :
            QStringLiteral("No row is translated. Save an empty language file all the same?");
        QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so Enter does not save an empty file.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    SaveDialog->SetFilter(languageFilter());
    SaveDialog->SetDefaultExt(QStringLiteral("ldb"));
    // Unless told otherwise the dialog opens in the user's own language
    // folder: the shipped one is not the user's to write.
    const QString initialDir = SaveDialog->InitialDir();
    if (initialDir.isEmpty()) {
        const QString mine = GetUserLanguageFolder();
        QDir().mkpath(mine);
        SaveDialog->SetInitialDir(mine);
    }
    const QString file = chooseFile(SaveDialog);
    // The setting is restored afterwards, so an empty setting stays empty and the user's folder is
    // chosen again next time.
    SaveDialog->SetInitialDir(initialDir);
    if (file.isEmpty())
        return;
    // Saving adds to a file that exists: the dialog's own question would
    // speak of replacing it.
    if (QFileInfo(file).isFile() && !confirmMerge(file))
        return;
    QString why;
    // Rows are written with an ident built from ProgramIdent and the application title.
    if (!SaveEntries(file, PendingRows(), EntryIdent(ProgramIdent, Application::Title()), &why)) {
        // The rows stay for the next try: nothing accepted is lost.
        error(QStringLiteral("ERROR Save: ") + why);
        QMessageBox::warning(this, windowTitle(), why);
        return;
    }
    // Only after a successful save are the pending rows dropped and the reminder cleared.
    LangList->clear();
    PageControl->setTabVisible(3, false);
    m_doneChanges = false;
}

void TLumTranslatorForm::CleanDBClick()
{
    OpenDialog->SetFilter(languageFilter());
    const QString file = chooseFile(OpenDialog);
    // A cancelled dialog or a missing file does nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    QString why;
    // CleanUnused reports failure with a negative count; the two texts in the editor's language go
    // with the call.
    if (CleanUnused(file, ProgramIdent, {RemoveStrTitel, RemoveStrCompo}, {}, &why) < 0)
        QMessageBox::warning(this, windowTitle(), why);
}

void TLumTranslatorForm::NoneTransClick()
{
    OpenDialog->SetFilter(languageFilter());
    const QString file = chooseFile(OpenDialog);
    // Lists the untranslated components, menus and text lists of every other form against the
    // chosen file.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        FindUntranslated(file);
}

void TLumTranslatorForm::closeEvent(QCloseEvent* event)
{
    if (m_doneChanges)
        remindUnsaved();
    // Leaving edit mode makes eventFilter pass every event to the program again until TransAktiv
    // starts editing anew.
    m_editModus = false;
    if (!LastOpenWindow.isEmpty()) {
        for (QWidget* f : otherForms()) {
            if (vcl::ClassName(f).mid(1) == LastOpenWindow)
                f->close();
        }
    }
    TForm::closeEvent(event);
    // EditorClosed is emitted after the base close handling has run.
    emit EditorClosed();
}

void TLumTranslatorForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // Tracks whether the editor is the active window. When it loses activation a blank label
        // caption is replaced by the undo snapshot, and because that setText goes through
        // fieldChanged, the live label gets its caption back as well.
        m_transFormAktiv = isActiveWindow();
        // A label left blank would vanish from its window.
        if (!m_transFormAktiv && EditorClass && (EditorCName == u"tlabel" || EditorCName == u"tstatictext")
            && IsBlankText(NewCaption->text()))
            NewCaption->setText(UndoCaption);
    }
    TForm::changeEvent(event);
}
