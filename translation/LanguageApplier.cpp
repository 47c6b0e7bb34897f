/*
 * Applies language-file lines to the components of the open forms. SetLanguage, ApplyLines and
 * ApplyLine each build a Batch, which indexes forms by their class name without the leading "T"
 * and, lazily, each form's owned components by case-insensitive class and name. Batch::apply
 * parses a line, drops read-only IDs and lines for another program, and finds the first matching
 * component over the qualifying forms. It expands placeholders once and passes the texts to
 * applyEntry, which picks a treatment from the entry's class name. Speed-button entries also reach
 * TXiButton components of the same name.
 */
#include "translation/LanguageApplier.h"

#include "customisation/LumCustom.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/RadioGroup.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/VirtualStringTree.h"
#include "translation/ClassCatalogue.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/MyVars.h"
#include "utilities/TextHash.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

bool blank(QStringView s)
{
    return IsBlankText(s);
}

// The help type is set to keyword even when helpID is empty.
void charsetAndHelp(QObject* c, int charset, const QString& helpID)
{
    vcl::SetFontCharset(c, charset);
    vcl::SetHelpKeyword(c, helpID);
    vcl::SetHelpType(c, vcl::htKeyword);
}

// Entry values after placeholder expansion.
struct Texts {
    // Caption and hint of the entry; Items are the rows split from its item text.
    QString Caption;
    QString Hint;
    QStringList Items;
    int CharSet = 1;
    QString HelpID;
};

// A blank caption keeps the component's current caption, but the hint is written even when empty.
// ShowHint follows whether the hint is empty.
void applyStandard(QObject* c, const Texts& t)
{
    vcl::SetShowHint(c, !t.Hint.isEmpty());
    if (!blank(t.Caption))
        catalogue::SetSimpleCaption(c, t.Caption);
    vcl::SetHint(c, t.Hint);
    charsetAndHelp(c, t.CharSet, t.HelpID);
}

// Unlike applyStandard, the caption is written even when blank. The panel hint is used only when
// ownHint is set and the panel really is a TgradientPanel.
void applyPanel(TPanel* panel, const Texts& t, bool ownHint)
{
    vcl::SetShowHint(panel, !t.Hint.isEmpty());
    panel->SetCaption(t.Caption);
    auto* gradient = qobject_cast<TgradientPanel*>(panel);
    if (ownHint && gradient)
        gradient->SetPanelHint(t.Hint);
    else
        vcl::SetHint(panel, t.Hint);
    charsetAndHelp(panel, t.CharSet, t.HelpID);
}

// Entry i of a list is set for every i below both counts.
template<typename Set>
void replaceItems(int count, const QStringList& items, Set set)
{
    // With 5 entries and 3 items, entries 0 to 2 are set and 3 and 4 keep their text; surplus
    // items are dropped.
    const int n = std::min(count, int(items.size()));
    for (int i = 0; i < n; ++i)
        set(i, items[i]);
}

// The treatments of entries, chosen by the entry's class.
enum class Kind {
    Standard,
    RadioGroup,
    Panel,
    GradientPanel,
    LabeledEdit,
    List,
    TabSet,
    TabControl,
    PageControl,
    ListView,
    VirtualStringTree,
    ToolBar,
    MenuItem,
    MyVars,
    None,
};

// The kind of an entry's class, letter case ignored.
Kind kindOf(QStringView cls)
{
    // Built once. LowerHash and LowerEqual make the lookup case-insensitive, so "TButton" and
    // "tbutton" find the same kind; an unknown class gives Kind::None.
    static const std::unordered_map<QString, Kind, texthash::LowerHash, texthash::LowerEqual> kinds = {
        {QStringLiteral("tbutton"), Kind::Standard},
        {QStringLiteral("tbitbtn"), Kind::Standard},
        {QStringLiteral("tcheckbox"), Kind::Standard},
        {QStringLiteral("tedit"), Kind::Standard},
        {QStringLiteral("tgroupbox"), Kind::Standard},
        {QStringLiteral("tlabel"), Kind::Standard},
        {QStringLiteral("tradiobutton"), Kind::Standard},
        {QStringLiteral("tspeedbutton"), Kind::Standard},
        {QStringLiteral("txibutton"), Kind::Standard},
        {QStringLiteral("tstatictext"), Kind::Standard},
        {QStringLiteral("tradiogroup"), Kind::RadioGroup},
        {QStringLiteral("tpanel"), Kind::Panel},
        {QStringLiteral("tgradientpanel"), Kind::GradientPanel},
        {QStringLiteral("tlabelededit"), Kind::LabeledEdit},
        {QStringLiteral("tcombobox"), Kind::List},
        {QStringLiteral("tlistbox"), Kind::List},
        {QStringLiteral("tchecklistbox"), Kind::List},
        {QStringLiteral("ttabset"), Kind::TabSet},
        {QStringLiteral("ttabcontrol"), Kind::TabControl},
        {QStringLiteral("tpagecontrol"), Kind::PageControl},
        {QStringLiteral("tlistview"), Kind::ListView},
        {QStringLiteral("tvirtualstringtree"), Kind::VirtualStringTree},
        {QStringLiteral("ttoolbar"), Kind::ToolBar},
        {QStringLiteral("tmenuitem"), Kind::MenuItem},
        {QStringLiteral("tmyvars"), Kind::MyVars},
    };
    const auto it = kinds.find(cls);
    return it == kinds.end() ? Kind::None : it->second;
}

// The treatment of one entry, chosen by its class.
void applyEntry(QObject* c, Kind kind, const Texts& t)
{
    // Each branch casts before use, so an entry whose class name does not match the real object
    // changes nothing through the cast-guarded steps.
    if (kind == Kind::Standard) {
        applyStandard(c, t);
    } else if (kind == Kind::RadioGroup) {
        applyStandard(c, t);
        // Caption, hint, charset and help go through applyStandard before the radio items are
        // replaced.
        if (auto* group = qobject_cast<TRadioGroup*>(c))
            replaceItems(group->Count(), t.Items, [group](int i, const QString& s) { group->SetItem(i, s); });
    } else if (kind == Kind::Panel || kind == Kind::GradientPanel) {
        if (auto* panel = qobject_cast<TPanel*>(c))
            applyPanel(panel, t, kind == Kind::GradientPanel);
    } else if (kind == Kind::LabeledEdit) {
        auto* edit = qobject_cast<TLabeledEdit*>(c);
        if (!edit)
            return;
        vcl::SetShowHint(edit, !t.Hint.isEmpty());
        // Without a label, only ShowHint and the help type are set.
        if (QLabel* label = edit->EditLabel()) {
            if (!blank(t.Caption))
                label->setText(t.Caption);
            vcl::SetHint(label, t.Hint);
            vcl::SetFontCharset(label, t.CharSet);
            vcl::SetHelpKeyword(label, t.HelpID);
        }
        vcl::SetHelpType(edit, vcl::htKeyword);
    } else if (kind == Kind::List) {
        if (auto* combo = qobject_cast<QComboBox*>(c)) {
            // The current index is saved and restored around the item changes.
            const int selected = combo->currentIndex();
            replaceItems(combo->count(), t.Items, [combo](int i, const QString& s) { combo->setItemText(i, s); });
            combo->setCurrentIndex(selected);
        } else if (auto* list = qobject_cast<QListWidget*>(c)) {
            const int selected = list->currentRow();
            replaceItems(list->count(), t.Items, [list](int i, const QString& s) { list->item(i)->setText(s); });
            list->setCurrentRow(selected);
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::TabSet || kind == Kind::TabControl) {
        if (auto* tabs = qobject_cast<QTabBar*>(c)) {
            const int selected = tabs->currentIndex();
            replaceItems(tabs->count(), t.Items, [tabs](int i, const QString& s) { tabs->setTabText(i, s); });
            // Only a tab set gets its selection restored; a tab control keeps whatever index
            // results from the changes.
            if (kind == Kind::TabSet)
                tabs->setCurrentIndex(selected);
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::PageControl) {
        if (auto* pages = qobject_cast<TPageControl*>(c)) {
            replaceItems(pages->PageCount(), t.Items, [pages](int i, const QString& s) {
                if (TTabSheet* sheet = pages->Pages(i))
                    sheet->SetCaption(s);
                else
                    pages->setTabText(i, s);
            });
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::ListView) {
        if (auto* view = qobject_cast<TListView*>(c))
            replaceItems(view->ColumnCount(), t.Items,
                         [view](int i, const QString& s) { view->SetColumnCaption(i, s); });
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::VirtualStringTree) {
        if (auto* tree = qobject_cast<TVirtualStringTree*>(c)) {
            bool any = false;
            replaceItems(tree->HeaderColumnCount(), t.Items, [tree, &any](int i, const QString& s) {
                const TItemHint part = SplitItemHint(s);
                tree->SetColumnText(i, part.Text);
                // A column without a "{hint}" uses its text as the hint: "Name" gets the hint
                // "Name".
                tree->SetColumnHint(i, part.Hint.isEmpty() ? part.Text : part.Hint);
                any = true;
            });
            // Header hints are switched on only when at least one column was set.
            if (any) {
                tree->SetHeaderShowHint(true);
                vcl::SetShowHint(tree, true);
            }
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::ToolBar) {
        if (auto* bar = qobject_cast<TToolBar*>(c)) {
            replaceItems(bar->ButtonCount(), t.Items, [bar](int i, const QString& s) {
                const TItemHint part = SplitItemHint(s);
                TToolButton* button = bar->Buttons(i);
                button->SetCaption(part.Text);
                // An empty hint leaves the button's existing hint and the bar's ShowHint as they
                // were.
                if (!part.Hint.isEmpty()) {
                    vcl::SetHint(button, part.Hint);
                    vcl::SetShowHint(bar, true);
                }
            });
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (kind == Kind::MenuItem) {
        // A menu item takes only its caption, blank or not; no hint, charset or help is applied.
        if (auto* item = qobject_cast<TMenuItem*>(c))
            item->SetCaption(t.Caption);
    } else if (kind == Kind::MyVars) {
        if (auto* vars = qobject_cast<TMyVars*>(c))
            replaceItems(vars->Count(), t.Items, [vars](int i, const QString& s) { vars->SetString(i, s); });
    }
    // Any other class: the entry has no effect.
}

// Whether an ID holds "_ro" in any case: only "R" and "O" fold to "r" and
// "o", and nothing else to "_".
bool readOnlyID(QStringView id)
{
    // (c | 0x20) equals 'r' only for 'R' (0x52) and 'r' (0x72), and likewise for 'O' and 'o', so
    // the test stays exact for any code unit.
    for (qsizetype i = 0; i + 2 < id.size(); ++i) {
        if (id[i] == u'_' && (id[i + 1].unicode() | 0x20) == u'r' && (id[i + 2].unicode() | 0x20) == u'o')
            return true;
    }
    return false;
}

// Letter case ignored as Qt's compare does it; texts of different lengths
// never match that way.
bool sameNoCase(QStringView a, QStringView b)
{
    // The size and exact-equality tests come first, so Qt's case-insensitive compare runs only for
    // same-length texts that differ.
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

} // namespace

namespace ldb {

// Indexes the open forms once per batch, so that each line finds its
// component by hash instead of walking every form. The rules stay those of
// the walk: forms in the application's order, components in the form's
// order, the first form owning a match wins. Names compare as their lower
// case (toLower), hashed with texthash: Qt's hash of the short names and
// class names a window has is dear on some machines.
class LanguageApplier::Batch {
public:
    // The title, ident and custom object are taken once per batch, and only forms open now are
    // indexed. "TMainForm" is filed under "MainForm", found for FormID "mainform" in any case.
    // Several forms of one class share a key, in application order.
    explicit Batch(const LanguageApplier& owner)
        : m_custom(owner.fLumCustom)
        , m_ident(owner.ProgramIdent)
        , m_title(Application::Title())
    {
        const QList<TForm*> forms = Application::Forms();
        for (TForm* form : forms) {
            if (!form)
                continue;
            m_forms.push_back(std::make_unique<FormIndex>(form));
            // A form qualifies for the entries whose FormID is its class
            // name after the "T": in lower case "t" + FormID. Only "T" and
            // "t" have "t" as their lower case.
            const QString cls = vcl::ClassName(form);
            if (cls.startsWith(u'T') || cls.startsWith(u't'))
                m_byFormID[cls.mid(1)].push_back(m_forms.back().get());
        }
    }

    // Returns true when at least one component was written. A line that fails to parse, has a
    // read-only ID, names another program or an unknown form returns false.
    bool apply(QStringView line)
    {
        TLdbFields f;
        if (!ParseLineFields(line, f))
            return false;
        if (readOnlyID(f.ID))
            return false;
        // The entry must name the application title or ProgramIdent, case ignored.
        if (!sameNoCase(f.ProgramIdent, m_title) && !sameNoCase(f.ProgramIdent, m_ident))
            return false;
        const auto forms = m_byFormID.find(f.FormID);
        if (forms == m_byFormID.end())
            return false;

        const Name name{f.Class, f.ID};
        const std::size_t hash = name.hash();
        const bool speedButton = texthash::EqualLower(f.Class, u"tspeedbutton");
        // Holds the expanded texts, built at most once per line however many forms and components
        // receive them.
        std::optional<Texts> texts;
        const auto expanded = [&]() -> const Texts& {
            // Placeholders are expanded only for lines that reach a component.
            if (!texts)
                texts = Texts{fill(f.Caption), fill(f.Hint), SplitItems(fill(f.Items)), f.CharSet, f.HelpID.toString()};
            return *texts;
        };

        bool applied = false;
        // Forms are tried in application order; the first whose index has a match ends the line.
        for (FormIndex* form : forms->second) {
            if (!form->form)
                continue;
            // Indexing is deferred until a line reaches the form, so forms no line names are never
            // walked.
            form->build();
            const auto found = form->first.find(HashedName{name, hash});
            const int at = found == form->first.end() ? -1 : found->second;
            // Same-named XiButtons placed before the matched component are translated first. If
            // nothing matches, all of them are translated and the search continues with the next
            // form. With XiButtons at positions 2 and 7 and a match at 5, only 2 is translated
            // before the component at 5.
            if (speedButton) {
                // A speed button replaced by an XiButton of the same name
                // keeps its translation.
                if (const auto xi = form->xiButtons.find(f.ID); xi != form->xiButtons.end()) {
                    for (int p : xi->second) {
                        if (at >= 0 && p > at)
                            break;
                        // QPointer entries are null once their component is destroyed; such
                        // entries are passed over.
                        if (QObject* button = form->components[std::size_t(p)]) {
                            applyStandard(button, expanded());
                            applied = true;
                        }
                    }
                }
            }
            if (at >= 0) {
                if (QObject* c = form->components[std::size_t(at)]) {
                    // The component's own class picks nothing here; the treatment follows the
                    // entry's Class.
                    applyEntry(c, kindOf(f.Class), expanded());
                    return true;
                }
            }
        }
        // Reached only without a live match, so true here means only XiButtons were translated.
        return applied;
    }

private:
    // A component's class name and name, or an entry's Class and ID.
    struct Name {
        // Non-owning views, valid only while the strings they view are alive.
        QStringView cls;
        QStringView id;
        // Both parts are hashed in lower case, so names differing only in case share a hash and
        // NameEqual decides.
        std::size_t hash() const { return texthash::Combine(texthash::HashLower(cls), texthash::HashLower(id)); }
    };
    // A lookup key carrying a precomputed hash, so a line hashes its name once for all forms.
    struct HashedName {
        Name name;
        std::size_t hash;
    };
    struct OwnedName {
        QString cls;
        QString id;
        std::size_t hash;
    };
    // Transparent, so the map can be searched with HashedName without building an OwnedName; both
    // key types carry their hash.
    struct NameHash {
        using is_transparent = void;
        template<typename Key>
        std::size_t operator()(const Key& k) const
        {
            return k.hash;
        }
    };
    // Compares class and name in lower case, whichever of the two key types each side is.
    struct NameEqual {
        using is_transparent = void;
        static Name view(const OwnedName& n) { return {n.cls, n.id}; }
        static Name view(const HashedName& n) { return n.name; }
        template<typename A, typename B>
        bool operator()(const A& a, const B& b) const
        {
            const Name x = view(a);
            const Name y = view(b);
            return texthash::EqualLower(x.cls, y.cls) && texthash::EqualLower(x.id, y.id);
        }
    };

    // One form's lazy index: components in owned order, then the position of each case-insensitive
    // class and name, and of each TXiButton by name.
    struct FormIndex {
        explicit FormIndex(TForm* f) : form(f) { }
        void build()
        {
            if (built)
                return;
            built = true;
            const QList<QObject*> owned = vcl::OwnedComponents(form);
            components.reserve(std::size_t(owned.size()));
            for (QObject* c : owned) {
                const int pos = int(components.size());
                components.push_back(c);
                QString cls = vcl::ClassName(c);
                QString id = c->objectName();
                // Only the exact class name "TXiButton" is collected; the name itself is looked up
                // in any case.
                if (cls == u"TXiButton")
                    xiButtons[id].push_back(pos);
                // Repeats of a class and name: the first in order is the one translated.
                const std::size_t hash = Name{cls, id}.hash();
                // emplace leaves an existing key untouched, which keeps the earlier position.
                first.emplace(OwnedName{std::move(cls), std::move(id), hash}, pos);
            }
        }

        // Null once the form is destroyed; apply then skips the form.
        QPointer<TForm> form;
        bool built = false;
        // Positions stored in first and xiButtons index this vector.
        std::vector<QPointer<QObject>> components;
        std::unordered_map<OwnedName, int, NameHash, NameEqual> first;
        std::unordered_map<QString, std::vector<int>, texthash::LowerHash, texthash::LowerEqual> xiButtons;
    };

    // Without a TLumCustom object the text is returned unchanged.
    QString fill(QStringView text) const
    {
        // Every placeholder starts with "<": texts without one stay as they are.
        if (!m_custom || !text.contains(u'<'))
            return text.toString();
        return m_custom->FillPlaceHolder(text.toString());
    }

    QPointer<TLumCustom> m_custom;
    QString m_ident;
    QString m_title;
    std::vector<std::unique_ptr<FormIndex>> m_forms;
    // Lower-case FormID to the forms whose class name after the "T" matches it.
    std::unordered_map<QString, std::vector<FormIndex*>, texthash::LowerHash, texthash::LowerEqual> m_byFormID;
};

LanguageApplier::LanguageApplier() = default;

LanguageApplier::~LanguageApplier() = default;

// A blank name or a path that is not a file returns false before OnNewLanguage runs. A read
// failure still calls OnNewLanguage and then reports readError. The result tells whether the file
// was read, not whether any line applied.
bool LanguageApplier::SetLanguage(const QString& FileName, QString* error)
{
    if (blank(FileName) || !QFileInfo(FileName).isFile())
        return false;
    QString text;
    QString readError;
    const bool ok = ReadDecoded(FileName, text, &readError);
    if (ok) {
        Batch applier(*this);
        for (QStringView line : SplitLines(text))
            applier.apply(line);
    }
    if (OnNewLanguage)
        OnNewLanguage(FileName);
    if (!ok && error)
        *error = readError;
    return ok;
}

// Builds a fresh Batch, and so a fresh form index, for this one line.
bool LanguageApplier::ApplyLine(const QString& Line)
{
    return Batch(*this).apply(Line);
}

// One Batch serves all lines, so each form is indexed at most once and lines are applied in list
// order.
void LanguageApplier::ApplyLines(const QStringList& Lines)
{
    Batch applier(*this);
    for (const QString& line : Lines)
        applier.apply(line);
}

} // namespace ldb
