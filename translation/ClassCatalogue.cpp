/*
 * Maps component classes to how the translation editor lists, searches, picks, loads and previews
 * them. Categories, IsPickable and the search test class membership with inherits() against fixed
 * name tables, so derived classes count. Load and the Preview functions instead compare the exact
 * lower-case class name against two name sets plus "tradiogroup". MatchesSearch reads per-class
 * search bits that classInfo caches by metaobject, and tests only the texts those bits name, with
 * an ASCII fast path for case-insensitive matching. visitRows is shared by the search and by Load,
 * so both see the same rows, including the "{hint}" suffixes of tree columns and toolbar buttons.
 */
#include "translation/ClassCatalogue.h"

#include "platform/vcl/Component.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/RadioGroup.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/VirtualStringTree.h"
#include "translation/LanguageDatabase.h"
#include "translation/MyVars.h"
#include "utilities/TextHash.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <unordered_set>

namespace catalogue {

namespace {

// One row of the category table: the class tested with inherits(), then the node name used under
// each Listing value.
struct Category {
    const char* cls;
    const char* components;
    const char* search;
    const char* untranslated; // nullptr: not in that list
};

// In the order the component tree tests a component.
constexpr Category Categories_[] = {
    {"TBitBtn", "TBitBtn", "TBitBtn", "TBitBtn"},
    {"TCollapsePanel", "TCollapsePanel", "TCollapsePanel", "TCollapsePanel"},
    {"TgradientPanel", "TGradientPanel", "TGradientPanel", "TGradientPanel"},
    {"TLumFormHeader", "TLumFormHeader", "TLumFormHeader", "TLumFormHeader"},
    {"TPanel", "TPanel", "TPanel", "TPanel"},
    {"TButton", "TButton", "TButton", "TButton"},
    {"TCheckBox", "TCheckBox", "TCheckBox", "TCheckBox"},
    {"TCheckListBox", "TCheckListBox", "TCheckListBox", "TCheckListBox"},
    {"TComboBox", "TComboBox", "TComboBox", "TComboBox"},
    {"TEdit", "TEdit", "TEdit", "TEdit"},
    {"TGroupBox", "TGroupBox", "TGroupBox", "TGroupBox"},
    {"TLabel", "TLabel", "TLabel", "TLabel"},
    {"TLabeledEdit", "TLabeledEdit", "TLabeledEdit", "TLabelEdEdit"},
    {"TListBox", "TListBox", "TListBox", "TListBox"},
    {"TVirtualStringTree", "TVirtualStringTree", "TVirtualStringTree", "TVirtualStringTree"},
    {"TListView", "TListView", "TListView", "TListView"},
    {"TPageControl", "TPageControl", "TPageControl", "TPageControl"},
    {"TRadioButton", "TRadioButton", "TRadioButton", "TRadioButton"},
    {"TRadioGroup", "TRadioGroup", "TRadioGroup", "TRadioGroup"},
    {"TSpeedButton", "TSpeedButtons", "TSpeedButton", "TSpeedButton"},
    {"TXiButton", "TXiButtons", "TXiButton", "TXiButton"},
    {"TStaticText", "TStaticText", "TStaticText", "TStaticText"},
    {"TTabControl", "TTabControl", "TTabControl", "TTabControl"},
    {"TToolBar", "TToolBar", "TToolBar", "TToolBar"},
    {"TLumJoystickProfile", "TLumJoystickProfile", "TLumJoystickProfile", nullptr},
    {"TLumWebserver", "TLumWebserver", "TLumWebserver", nullptr},
    {"TLumConnector", "TLumConnector", "TLumConnector", nullptr},
};

// Classes whose texts TextListStrings reads through the "Strings" property; IsTextList accepts
// TMyVars beside these.
constexpr const char* TextListClasses[] = {"TLumJoystickProfile", "TLumWebserver", "TLumConnector"};

// Tested with inherits(), so a class derived from any name here is pickable too.
constexpr const char* PickableClasses[] = {
    "TBitBtn",      "TButton",     "TCheckBox",    "TCheckListBox", "TCollapsePanel", "TComboBox",    "TLumFormHeader",
    "TGroupBox",    "TLabel",      "TLabeledEdit", "TListBox",      "TListView",      "TPageControl", "TPanel",
    "TRadioButton", "TRadioGroup", "TSpeedButton", "TStaticText",   "TTabControl",    "TToolBar",     "TXiButton"};

// Caption and hint of a simple class, and hint only, tested by the search.
constexpr const char* CaptionOrHint[] = {"TBitBtn",      "TPanel",    "TButton",     "TCheckBox",
                                         "TEdit",        "TGroupBox", "TLabel",      "TRadioButton",
                                         "TSpeedButton", "TXiButton", "TStaticText", "TLumFormHeader"};

// Null-tolerant inherits(): a null object gives false, so callers may pass parent() or an
// unchecked pointer. inherits() walks the metaobject chain, so a derived class matches each of its
// bases' names.
bool isA(const QObject* c, const char* cls)
{
    return c && c->inherits(cls);
}

// The first cast that succeeds decides which text is read. Any other class gives an empty string.
// SetSimpleCaption tests the same casts in the same order, so reading and writing a caption reach
// the same property.
QString captionOf(const QObject* c)
{
    if (auto* panel = qobject_cast<const TPanel*>(c))
        return panel->Caption();
    if (auto* label = qobject_cast<const QLabel*>(c))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(c))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(c))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(c))
        return edit->text();
    return QString();
}

// Calls visit(row) for each row of the list page, with "{hint}" for columns
// and tool buttons that have one, until visit returns true; returns whether
// it did. The search stops at its first match without building the rows.
template<typename Visit>
bool visitRows(const QObject* c, const QString& cls, Visit&& visit)
{
    // Branches are chosen by the first cast that succeeds, so a class that matches several of them
    // is read by the earliest one.
    if (auto* combo = qobject_cast<const QComboBox*>(c)) {
        // count() asks the model each time.
        for (int i = 0, n = combo->count(); i < n; ++i) {
            if (visit(combo->itemText(i)))
                return true;
        }
    } else if (auto* list = qobject_cast<const QListWidget*>(c)) {
        for (int i = 0; i < list->count(); ++i) {
            if (visit(list->item(i)->text()))
                return true;
        }
    } else if (auto* pages = qobject_cast<const TPageControl*>(c)) {
        for (int i = 0; i < pages->PageCount(); ++i) {
            if (visit(pages->tabText(i)))
                return true;
        }
    } else if (auto* tabs = qobject_cast<const QTabBar*>(c)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (visit(tabs->tabText(i)))
                return true;
        }
    } else if (auto* tree = qobject_cast<const TVirtualStringTree*>(c)) {
        for (int i = 0; i < tree->HeaderColumnCount(); ++i) {
            const QString hint = tree->ColumnHint(i);
            // A column "Name" with hint "Full name" gives the row "Name{Full name}"; with an empty
            // hint the row is just "Name".
            if (visit(tree->ColumnText(i) + (hint.isEmpty() ? QString() : u'{' + hint + u'}')))
                return true;
        }
    } else if (auto* view = qobject_cast<const TListView*>(c)) {
        for (int i = 0; i < view->ColumnCount(); ++i) {
            if (visit(view->ColumnCaption(i)))
                return true;
        }
    } else if (auto* bar = qobject_cast<const TToolBar*>(c)) {
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            const QString hint = vcl::Hint(bar->Buttons(i));
            if (visit(bar->Buttons(i)->Caption() + (hint.isEmpty() ? QString() : u'{' + hint + u'}')))
                return true;
        }
    } else if (IsTextList(c) && cls != u"tmyvars") {
        for (const QString& text : TextListStrings(c)) {
            if (visit(text))
                return true;
        }
    }
    return false;
}

// The visitor always returns false, so visitRows never stops early and every row is collected in
// order.
QStringList listRows(const QObject* c, const QString& cls)
{
    QStringList rows;
    visitRows(c, cls, [&rows](const QString& row) {
        rows << row;
        return false;
    });
    return rows;
}

// An empty view counts as ASCII.
bool isAscii(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Only 'A' to 'Z' are shifted, by 0x20: 'Q' (0x51) becomes 'q' (0x71); every other code unit is
// returned unchanged.
char16_t asciiLower(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
}

// Whether text contains needle, letter case ignored, exactly as
// QStringView::contains(needle, Qt::CaseInsensitive) answers. The search
// asks this for every text of every window, and Qt folds every character
// through the Unicode tables; where both sides are plain ASCII, as nearly
// every caption is, folding is ASCII's lower case and is done here. Any
// other character (some fold to ASCII letters, the Kelvin sign to k) goes
// to Qt.
bool containsNoCase(QStringView text, QStringView needle)
{
    const qsizetype n = needle.size();
    if (n > text.size())
        return false;
    // An empty needle, or non-ASCII on either side, is left to Qt so that the answer matches Qt's
    // Unicode folding.
    if (n == 0 || !isAscii(needle) || !isAscii(text))
        return text.contains(needle, Qt::CaseInsensitive);
    const char16_t first = asciiLower(needle[0].unicode());
    // Tries each start where the whole needle still fits. Text "Save As" with needle "as": i=1
    // matches 'a', then 'v' against 's' fails; i=5 folds 'A' to 'a' and 's' matches, so j reaches
    // 2 and the result is true.
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        if (asciiLower(text[i].unicode()) != first)
            continue;
        qsizetype j = 1;
        while (j < n && asciiLower(text[i + j].unicode()) == asciiLower(needle[j].unicode()))
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

// True as soon as one text contains lowerText; an empty list gives false.
bool anyContains(const QStringList& texts, const QString& lowerText)
{
    for (const QString& t : texts) {
        if (containsNoCase(t, lowerText))
            return true;
    }
    return false;
}

// Sets of lower-case class names, hashed with texthash: Qt's hash of a short
// text is dear on some machines.
using ClassSet = std::unordered_set<QString, texthash::UnitsHash, texthash::UnitsEqual>;

// Built once on the first call. Load and the Preview functions look it up with the lower-cased
// exact class name; these classes load onto the simple page.
const ClassSet& simpleClasses()
{
    static const ClassSet set = {
        QStringLiteral("tbutton"),        QStringLiteral("tbitbtn"),        QStringLiteral("tcheckbox"),
        QStringLiteral("tedit"),          QStringLiteral("tgroupbox"),      QStringLiteral("tlabel"),
        QStringLiteral("tradiobutton"),   QStringLiteral("tspeedbutton"),   QStringLiteral("txibutton"),
        QStringLiteral("tstatictext"),    QStringLiteral("tpanel"),         QStringLiteral("tgradientpanel"),
        QStringLiteral("tcollapsepanel"), QStringLiteral("tlumformheader"), QStringLiteral("tlabelededit")};
    return set;
}

// Lower-case names of the classes loaded onto the lists page. Their rows come from visitRows.
const ClassSet& listClasses()
{
    static const ClassSet set = {QStringLiteral("tcombobox"),          QStringLiteral("tlistbox"),
                                 QStringLiteral("tchecklistbox"),      QStringLiteral("ttabset"),
                                 QStringLiteral("ttabcontrol"),        QStringLiteral("tpagecontrol"),
                                 QStringLiteral("tlistview"),          QStringLiteral("ttoolbar"),
                                 QStringLiteral("tvirtualstringtree"), QStringLiteral("tlumjoystickprofile"),
                                 QStringLiteral("tlumwebserver"),      QStringLiteral("tlumconnector")};
    return set;
}

} // namespace

// Every table row whose class the component inherits adds one name, in table order, so a component
// inheriting two listed classes goes under both. A null component yields an empty list.
QStringList Categories(const QObject* component, Listing listing)
{
    QStringList result;
    for (const Category& cat : Categories_) {
        if (!isA(component, cat.cls))
            continue;
        // Untranslated takes the last column; a nullptr there leaves the row out of that listing.
        const char* text = listing == Listing::Components ? cat.components :
            listing == Listing::Search                    ? cat.search :
                                                            cat.untranslated;
        if (text)
            result << QString::fromLatin1(text);
    }
    return result;
}

namespace {

// Which texts the search looks at, per class; found once per class, since
// a search tests every component of every window.
enum SearchKind : unsigned {
    // Each value is a separate bit, so a class may carry several and MatchesSearch tests each of
    // them in turn.
    SearchCaptionOrHint = 1,
    SearchCaption = 2,
    SearchLabel = 4,
    SearchRadios = 8,
    SearchRows = 16,
    SearchTextList = 32,
    SearchRowsHinted = 64 // rows carry "{hint}"
};

// Per-class answer cached by classInfo: the walk role and the SearchKind bits.
struct ClassInfo {
    Role role = Role::Other;
    unsigned search = 0; // SearchKind bits
};

// Keyed by metaobject, since every answer depends only on the class. The last class asked is
// returned first, then the hash is tried; the inherits() tests run only on a class's first visit.
// c must not be null, because its metaObject() is read.
ClassInfo classInfo(const QObject* c)
{
    static QHash<const QMetaObject*, ClassInfo> known;
    // The walks ask twice in a row of one component (its role, then its
    // texts).
    static const QMetaObject* lastMeta = nullptr;
    static ClassInfo last;
    const QMetaObject* meta = c->metaObject();
    if (meta == lastMeta)
        return last;
    lastMeta = meta;
    // A class seen before is also stored as the last one, so the next question about it skips the
    // hash.
    if (const auto it = known.constFind(meta); it != known.cend())
        return last = *it;
    ClassInfo info;
    // TMenu is tested first, so a class that inherits both gets Role::Menu.
    if (isA(c, "TMenu"))
        info.role = Role::Menu;
    else if (isA(c, "TMyVars"))
        info.role = Role::Variables;
    unsigned& kind = info.search;
    // Several of these names may match one class; the bit is set once either way.
    for (const char* cls : CaptionOrHint) {
        if (isA(c, cls))
            kind |= SearchCaptionOrHint;
    }
    if (isA(c, "TgradientPanel") || isA(c, "TCollapsePanel"))
        kind |= SearchCaption;
    if (isA(c, "TLabeledEdit"))
        kind |= SearchLabel;
    if (isA(c, "TRadioGroup"))
        kind |= SearchRadios;
    for (const char* cls : {"TCheckListBox", "TComboBox", "TListBox", "TVirtualStringTree", "TListView", "TPageControl",
                            "TTabControl", "TToolBar"}) {
        if (isA(c, cls))
            kind |= SearchRows;
    }
    if (isA(c, "TVirtualStringTree") || isA(c, "TToolBar"))
        kind |= SearchRowsHinted;
    if (IsTextList(c))
        kind |= SearchTextList;
    known.insert(meta, info);
    return last = info;
}

} // namespace

// A null component gives Role::Other without touching the cache.
Role RoleOf(const QObject* component)
{
    return component ? classInfo(component).role : Role::Other;
}

// Tests the text groups in the order of their bits and returns at the first hit. A class with no
// bits returns false without reading any text, and so does a null component.
bool MatchesSearch(const QObject* c, const QString& lowerText)
{
    if (!c)
        return false;
    const unsigned kind = classInfo(c).search;
    if (kind == 0)
        return false;
    const auto has = [&lowerText](const QString& t) { return containsNoCase(t, lowerText); };
    if ((kind & SearchCaptionOrHint) && (has(captionOf(c)) || has(vcl::Hint(c))))
        return true;
    if ((kind & SearchCaption) && has(captionOf(c)))
        return true;
    if (kind & SearchLabel) {
        auto* edit = qobject_cast<const TLabeledEdit*>(c);
        // A labeled edit without a label is not matched through this branch.
        if (QLabel* label = edit ? edit->EditLabel() : nullptr; label && (has(label->text()) || has(vcl::Hint(label))))
            return true;
    }
    if (kind & SearchRadios) {
        auto* group = qobject_cast<const TRadioGroup*>(c);
        if (group && (has(group->Caption()) || anyContains(group->Items(), lowerText)))
            return true;
    }
    if (kind & SearchRows) {
        // Column and button hints in braces are not searched.
        const bool hinted = kind & SearchRowsHinted;
        // The empty cls keeps the TMyVars exclusion in visitRows from applying. visitRows stops at
        // the first matching row, so the remaining rows are never built.
        const bool found = visitRows(c, QString(),
                                     [&](const QString& row) { return has(hinted ? SplitItemHint(row).Text : row); });
        if (found)
            return true;
    }
    // Text lists are tested last, after any rows.
    return (kind & SearchTextList) && anyContains(TextListStrings(c), lowerText);
}

// A null component matches none of the classes and gives false.
bool IsPickable(const QObject* component)
{
    for (const char* cls : PickableClasses) {
        if (isA(component, cls))
            return true;
    }
    return false;
}

// Any class outside these casts is left unchanged.
void SetSimpleCaption(QObject* c, const QString& caption)
{
    if (auto* panel = qobject_cast<TPanel*>(c))
        panel->SetCaption(caption);
    else if (auto* label = qobject_cast<QLabel*>(c))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(c))
        button->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(c))
        group->setTitle(caption);
    else if (auto* edit = qobject_cast<QLineEdit*>(c))
        edit->setText(caption);
}

// A null component gives false through isA.
bool IsTextList(const QObject* component)
{
    if (isA(component, "TMyVars"))
        return true;
    for (const char* cls : TextListClasses) {
        if (isA(component, cls))
            return true;
    }
    return false;
}

// A component with no "Strings" property yields an invalid QVariant, whose toStringList() is
// empty, as it is for a null component.
QStringList TextListStrings(const QObject* component)
{
    if (auto* vars = qobject_cast<const TMyVars*>(component))
        return vars->Strings();
    // The other list components are not part of this suite; a derived
    // class offers its texts as the property "Strings".
    return component ? component->property("Strings").toStringList() : QStringList();
}

// For property-based lists the whole list is read, changed and written back. An index outside the
// list leaves the property unwritten.
void SetTextListString(QObject* component, int index, const QString& text)
{
    if (auto* vars = qobject_cast<TMyVars*>(component)) {
        vars->SetString(index, text);
    } else if (component) {
        QStringList texts = component->property("Strings").toStringList();
        if (index >= 0 && index < texts.size()) {
            texts[index] = text;
            component->setProperty("Strings", texts);
        }
    }
}

bool IsReadOnlyName(const QString& name)
{
    // "_ro" in any case. No character outside ASCII folds to r or o, so this
    // answers what a case-insensitive contains would, without its Unicode
    // tables; every walk asks it of every component.
    const QChar* d = name.constData();
    // Checks every window of three characters, so a name shorter than three gives false. For
    // "a_Ro", i=1 sees '_', 'R', 'o' and returns true.
    for (qsizetype i = 0; i + 2 < name.size(); ++i) {
        if (d[i] == u'_' && (d[i + 1] == u'r' || d[i + 1] == u'R') && (d[i + 2] == u'o' || d[i + 2] == u'O'))
            return true;
    }
    return false;
}

bool IsCaptionHeld(const QString& name)
{
    // Case-sensitive, unlike the "_ro" test: "_ho" does not count.
    return name.contains(QLatin1String("_HO"));
}

// A TGroupButton climbs to its nearest TRadioGroup ancestor and returns itself if none is found. A
// gradient panel whose direct parent is a collapse panel stands for that parent. A null component
// comes back null.
QObject* Redirect(QObject* component)
{
    if (isA(component, "TGroupButton")) {
        for (QObject* p = component->parent(); p; p = p->parent()) {
            if (isA(p, "TRadioGroup"))
                return p;
        }
    }
    if (isA(component, "TgradientPanel") && isA(component->parent(), "TCollapsePanel"))
        return component->parent();
    return component;
}

// Dispatches on the exact lower-case class name: the simple set, then "tradiogroup", then the list
// set. Any other class, and a null component, returns the defaults: PageReadOnly, CharSet 1 and
// empty texts.
Loaded Load(QObject* c, const TextMap& putIn)
{
    Loaded l;
    if (!c)
        return l;
    const QString cls = vcl::ClassName(c).toLower();
    if (simpleClasses().contains(cls)) {
        l.page = PageSimple;
        // A labeled edit loads its label's text and hint, not its own.
        if (auto* edit = qobject_cast<TLabeledEdit*>(c)) {
            QLabel* label = edit->EditLabel();
            l.Caption = putIn(label ? label->text() : QString());
            l.Hint = putIn(label ? vcl::Hint(label) : QString());
        } else if (auto* gradient = qobject_cast<TgradientPanel*>(c); gradient && cls == u"tgradientpanel") {
            l.Caption = putIn(gradient->Caption());
            l.Hint = putIn(gradient->PanelHint());
        } else {
            l.Caption = putIn(captionOf(c));
            l.Hint = putIn(vcl::Hint(c));
        }
        l.CharSet = vcl::FontCharset(c);
        l.HelpID = vcl::HelpKeyword(c);
    } else if (cls == u"tradiogroup") {
        auto* group = qobject_cast<TRadioGroup*>(c);
        // A class named "tradiogroup" that is not a TRadioGroup returns the defaults and stays on
        // PageReadOnly.
        if (!group)
            return l;
        l.page = PageRadios;
        l.Caption = putIn(group->Caption());
        l.Hint = putIn(vcl::Hint(c));
        l.CharSet = vcl::FontCharset(c);
        l.HelpID = vcl::HelpKeyword(c);
        // Radio items are loaded as they are, without putIn.
        l.Rows = group->Items();
    } else if (listClasses().contains(cls)) {
        l.page = PageLists;
        for (const QString& row : listRows(c, cls)) {
            // Only the caption part receives placeholders.
            const qsizetype brace = row.indexOf(u'{');
            // Row "Name{Full name}" becomes putIn("Name") + "{Full name}", so the hint text keeps
            // its braces and receives no placeholders.
            l.Rows << (brace < 0 ? putIn(row) : putIn(row.first(brace)) + row.sliced(brace));
        }
        // Text lists keep CharSet 1 and an empty HelpID. The virtual string tree loads its charset
        // but no HelpID.
        const bool textList = IsTextList(c);
        if (!textList)
            l.CharSet = vcl::FontCharset(c);
        if (!textList && cls != u"tvirtualstringtree")
            l.HelpID = vcl::HelpKeyword(c);
    }
    return l;
}

// "tlabelededit" is also in the simple set, so it is tested first to route its caption to the
// label. Any class outside these names is not previewed.
void PreviewCaption(QObject* c, const QString& cls, const QString& text)
{
    if (cls == u"tlabelededit") {
        if (auto* edit = qobject_cast<TLabeledEdit*>(c); edit && edit->EditLabel())
            edit->EditLabel()->setText(text);
    } else if (cls == u"tradiogroup" || simpleClasses().contains(cls)) {
        SetSimpleCaption(c, text);
    }
}

// Follows the same routing as Load: the label for a labeled edit, the panel hint for the exact
// gradient panel class, and the component's hint for other simple classes and radio groups.
void PreviewHint(QObject* c, const QString& cls, const QString& text)
{
    if (cls == u"tlabelededit") {
        if (auto* edit = qobject_cast<TLabeledEdit*>(c); edit && edit->EditLabel())
            vcl::SetHint(edit->EditLabel(), text);
    } else if (auto* gradient = qobject_cast<TgradientPanel*>(c); gradient && cls == u"tgradientpanel") {
        gradient->SetPanelHint(text);
    } else if (cls == u"tradiogroup" || simpleClasses().contains(cls)) {
        vcl::SetHint(c, text);
    }
}

// A labeled edit previews on its label only. tedit, tcollapsepanel, tvirtualstringtree and the
// text lists are left unchanged; other loaded classes get the charset on the component itself.
void PreviewCharset(QObject* c, const QString& cls, int charset)
{
    if (cls == u"tlabelededit") {
        if (auto* edit = qobject_cast<TLabeledEdit*>(c); edit && edit->EditLabel())
            vcl::SetFontCharset(edit->EditLabel(), charset);
        return;
    }
    if (cls == u"tedit" || cls == u"tcollapsepanel" || cls == u"tvirtualstringtree" || IsTextList(c))
        return;
    if (cls == u"tradiogroup" || simpleClasses().contains(cls) || listClasses().contains(cls))
        vcl::SetFontCharset(c, charset);
}

// The label stands for a labeled edit, and a failed cast leaves the target null so nothing is set.
// Tree and text lists, which Load gives no HelpID, are skipped, and so is any class Load does not
// take.
void PreviewHelpID(QObject* c, const QString& cls, const QString& helpID)
{
    QObject* target = c;
    if (cls == u"tlabelededit") {
        auto* edit = qobject_cast<TLabeledEdit*>(c);
        target = edit ? edit->EditLabel() : nullptr;
    } else if (cls == u"tvirtualstringtree" || IsTextList(c)) {
        return;
    } else if (!(cls == u"tradiogroup" || simpleClasses().contains(cls) || listClasses().contains(cls))) {
        return;
    }
    if (target) {
        vcl::SetHelpKeyword(target, helpID);
        vcl::SetHelpType(target, vcl::htKeyword);
    }
}

void PreviewRow(QObject* c, const QString& cls, int i, const QString& text)
{
    // A negative index is ignored here, and each branch ignores an index at or past its own count.
    if (i < 0)
        return;
    // The radio group is taken only when the exact class name matches; the other branches are
    // chosen by cast alone, the first success winning.
    if (auto* group = qobject_cast<TRadioGroup*>(c); group && cls == u"tradiogroup") {
        if (i < group->Count())
            group->SetItem(i, text);
    } else if (auto* pages = qobject_cast<TPageControl*>(c)) {
        if (i < pages->PageCount()) {
            // A page without a tab sheet object gets its tab text set directly.
            if (TTabSheet* sheet = pages->Pages(i))
                sheet->SetCaption(text);
            else
                pages->setTabText(i, text);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        if (i < combo->count())
            combo->setItemText(i, text);
    } else if (auto* list = qobject_cast<QListWidget*>(c)) {
        if (i < list->count())
            list->item(i)->setText(text);
    } else if (auto* tabs = qobject_cast<QTabBar*>(c)) {
        if (i < tabs->count())
            tabs->setTabText(i, text);
    } else if (auto* tree = qobject_cast<TVirtualStringTree*>(c)) {
        if (i < tree->HeaderColumnCount())
            tree->SetColumnText(i, text);
    } else if (auto* view = qobject_cast<TListView*>(c)) {
        if (i < view->ColumnCount())
            view->SetColumnCaption(i, text);
    } else if (auto* bar = qobject_cast<TToolBar*>(c)) {
        if (i < bar->ButtonCount()) {
            // The "{hint}" part goes to the button's hint. An empty hint leaves the button's
            // existing hint in place.
            const TItemHint part = SplitItemHint(text);
            bar->Buttons(i)->SetCaption(part.Text);
            if (!part.Hint.isEmpty()) {
                vcl::SetHint(bar->Buttons(i), part.Hint);
                vcl::SetShowHint(bar, true);
            }
        }
    } else if (IsTextList(c)) {
        // Reaches TMyVars as well as the property-based lists.
        SetTextListString(c, i, text);
    }
}

} // namespace catalogue
