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

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTabBar>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool blank(QStringView s)
{
    return IsBlankText(s);
}

void charsetAndHelp(QObject* c, int charset, const QString& helpID)
{
    vcl::SetFontCharset(c, charset);
    vcl::SetHelpKeyword(c, helpID);
    vcl::SetHelpType(c, vcl::htKeyword);
}

// Entry values after placeholder expansion.
struct Texts {
    QString Caption;
    QString Hint;
    QStringList Items;
    int CharSet = 1;
    QString HelpID;
};

void applyStandard(QObject* c, const Texts& t)
{
    vcl::SetShowHint(c, !t.Hint.isEmpty());
    if (!blank(t.Caption))
        catalogue::SetSimpleCaption(c, t.Caption);
    vcl::SetHint(c, t.Hint);
    charsetAndHelp(c, t.CharSet, t.HelpID);
}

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
    const int n = std::min(count, int(items.size()));
    for (int i = 0; i < n; ++i)
        set(i, items[i]);
}

// The treatment of one entry, chosen by its class (lower case).
void applyEntry(QObject* c, const QString& cls, const Texts& t)
{
    static const QSet<QString> standard = {QStringLiteral("tbutton"),      QStringLiteral("tbitbtn"),
                                           QStringLiteral("tcheckbox"),    QStringLiteral("tedit"),
                                           QStringLiteral("tgroupbox"),    QStringLiteral("tlabel"),
                                           QStringLiteral("tradiobutton"), QStringLiteral("tspeedbutton"),
                                           QStringLiteral("txibutton"),    QStringLiteral("tstatictext")};
    if (standard.contains(cls)) {
        applyStandard(c, t);
    } else if (cls == u"tradiogroup") {
        applyStandard(c, t);
        if (auto* group = qobject_cast<TRadioGroup*>(c))
            replaceItems(group->Count(), t.Items, [group](int i, const QString& s) { group->SetItem(i, s); });
    } else if (cls == u"tpanel" || cls == u"tgradientpanel") {
        if (auto* panel = qobject_cast<TPanel*>(c))
            applyPanel(panel, t, cls == u"tgradientpanel");
    } else if (cls == u"tlabelededit") {
        auto* edit = qobject_cast<TLabeledEdit*>(c);
        if (!edit)
            return;
        vcl::SetShowHint(edit, !t.Hint.isEmpty());
        if (QLabel* label = edit->EditLabel()) {
            if (!blank(t.Caption))
                label->setText(t.Caption);
            vcl::SetHint(label, t.Hint);
            vcl::SetFontCharset(label, t.CharSet);
            vcl::SetHelpKeyword(label, t.HelpID);
        }
        vcl::SetHelpType(edit, vcl::htKeyword);
    } else if (cls == u"tcombobox" || cls == u"tlistbox" || cls == u"tchecklistbox") {
        if (auto* combo = qobject_cast<QComboBox*>(c)) {
            const int selected = combo->currentIndex();
            replaceItems(combo->count(), t.Items, [combo](int i, const QString& s) { combo->setItemText(i, s); });
            combo->setCurrentIndex(selected);
        } else if (auto* list = qobject_cast<QListWidget*>(c)) {
            const int selected = list->currentRow();
            replaceItems(list->count(), t.Items, [list](int i, const QString& s) { list->item(i)->setText(s); });
            list->setCurrentRow(selected);
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"ttabset" || cls == u"ttabcontrol") {
        if (auto* tabs = qobject_cast<QTabBar*>(c)) {
            const int selected = tabs->currentIndex();
            replaceItems(tabs->count(), t.Items, [tabs](int i, const QString& s) { tabs->setTabText(i, s); });
            if (cls == u"ttabset")
                tabs->setCurrentIndex(selected);
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"tpagecontrol") {
        if (auto* pages = qobject_cast<TPageControl*>(c)) {
            replaceItems(pages->PageCount(), t.Items, [pages](int i, const QString& s) {
                if (TTabSheet* sheet = pages->Pages(i))
                    sheet->SetCaption(s);
                else
                    pages->setTabText(i, s);
            });
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"tlistview") {
        if (auto* view = qobject_cast<TListView*>(c))
            replaceItems(view->ColumnCount(), t.Items,
                         [view](int i, const QString& s) { view->SetColumnCaption(i, s); });
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"tvirtualstringtree") {
        if (auto* tree = qobject_cast<TVirtualStringTree*>(c)) {
            bool any = false;
            replaceItems(tree->HeaderColumnCount(), t.Items, [tree, &any](int i, const QString& s) {
                const TItemHint part = SplitItemHint(s);
                tree->SetColumnText(i, part.Text);
                tree->SetColumnHint(i, part.Hint.isEmpty() ? part.Text : part.Hint);
                any = true;
            });
            if (any) {
                tree->SetHeaderShowHint(true);
                vcl::SetShowHint(tree, true);
            }
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"ttoolbar") {
        if (auto* bar = qobject_cast<TToolBar*>(c)) {
            replaceItems(bar->ButtonCount(), t.Items, [bar](int i, const QString& s) {
                const TItemHint part = SplitItemHint(s);
                TToolButton* button = bar->Buttons(i);
                button->SetCaption(part.Text);
                if (!part.Hint.isEmpty()) {
                    vcl::SetHint(button, part.Hint);
                    vcl::SetShowHint(bar, true);
                }
            });
        }
        charsetAndHelp(c, t.CharSet, t.HelpID);
    } else if (cls == u"tmenuitem") {
        if (auto* item = qobject_cast<TMenuItem*>(c))
            item->SetCaption(t.Caption);
    } else if (cls == u"tmyvars") {
        if (auto* vars = qobject_cast<TMyVars*>(c))
            replaceItems(vars->Count(), t.Items, [vars](int i, const QString& s) { vars->SetString(i, s); });
    }
    // Any other class: the entry has no effect.
}

QString componentKey(QStringView cls, QStringView name)
{
    QString key;
    key.reserve(cls.size() + name.size() + 1);
    key.append(cls);
    key.append(QChar(u'|')); // names and class names hold no "|"
    key.append(name);
    return std::move(key).toLower();
}

} // namespace

namespace ldb {

// Indexes the open forms once per batch, so that each line finds its
// component by hash instead of walking every form. The rules stay those of
// the walk: forms in the application's order, components in the form's
// order, the first form owning a match wins.
class LanguageApplier::Batch {
public:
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
            m_byClass[vcl::ClassName(form).toLower()].push_back(m_forms.back().get());
        }
    }

    bool apply(QStringView line)
    {
        TLdbFields f;
        if (!ParseLineFields(line, f))
            return false;
        if (f.ID.contains(u"_ro", Qt::CaseInsensitive))
            return false;
        if (f.ProgramIdent.compare(m_title, Qt::CaseInsensitive) != 0
            && f.ProgramIdent.compare(m_ident, Qt::CaseInsensitive) != 0)
            return false;
        const auto forms = m_byClass.constFind(QLatin1Char('t') + f.FormID.toString().toLower());
        if (forms == m_byClass.cend())
            return false;

        const QString cls = f.Class.toString().toLower();
        const QString key = componentKey(cls, f.ID);
        const bool speedButton = cls == u"tspeedbutton";
        std::optional<Texts> texts;
        const auto expanded = [&]() -> const Texts& {
            // Placeholders are expanded only for lines that reach a component.
            if (!texts)
                texts = Texts{fill(f.Caption), fill(f.Hint), SplitItems(fill(f.Items)), f.CharSet, f.HelpID.toString()};
            return *texts;
        };

        bool applied = false;
        for (FormIndex* form : *forms) {
            if (!form->form)
                continue;
            form->build();
            const int at = form->first.value(key, -1);
            if (speedButton) {
                // A speed button replaced by an XiButton of the same name
                // keeps its translation.
                for (int p : form->xiButtons.value(f.ID.toString().toLower())) {
                    if (at >= 0 && p > at)
                        break;
                    if (QObject* xi = form->components[p]) {
                        applyStandard(xi, expanded());
                        applied = true;
                    }
                }
            }
            if (at >= 0) {
                if (QObject* c = form->components[at]) {
                    applyEntry(c, cls, expanded());
                    return true;
                }
            }
        }
        return applied;
    }

private:
    struct FormIndex {
        explicit FormIndex(TForm* f) : form(f) { }
        void build()
        {
            if (built)
                return;
            built = true;
            const QList<QObject*> owned = vcl::OwnedComponents(form);
            components.reserve(owned.size());
            for (QObject* c : owned) {
                const int pos = int(components.size());
                components.push_back(c);
                const QString cls = vcl::ClassName(c);
                // Repeats of a class and name: the first in order is the one translated.
                const QString key = componentKey(cls, c->objectName());
                if (!first.contains(key))
                    first.insert(key, pos);
                if (cls == u"TXiButton")
                    xiButtons[c->objectName().toLower()].append(pos);
            }
        }

        QPointer<TForm> form;
        bool built = false;
        std::vector<QPointer<QObject>> components;
        QHash<QString, int> first;
        QHash<QString, QList<int>> xiButtons;
    };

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
    QHash<QString, std::vector<FormIndex*>> m_byClass;
};

LanguageApplier::LanguageApplier() = default;

LanguageApplier::~LanguageApplier() = default;

bool LanguageApplier::SetLanguage(const QString& FileName, QString* error)
{
    if (blank(FileName) || !QFileInfo(FileName).isFile())
        return false;
    TLdbText text;
    QString readError;
    const bool ok = ReadLdbFile(FileName, text, &readError);
    if (ok)
        ApplyLines(text.Lines);
    if (OnNewLanguage)
        OnNewLanguage(FileName);
    if (!ok && error)
        *error = readError;
    return ok;
}

bool LanguageApplier::ApplyLine(const QString& Line)
{
    return Batch(*this).apply(Line);
}

void LanguageApplier::ApplyLines(const QStringList& Lines)
{
    Batch applier(*this);
    for (const QString& line : Lines)
        applier.apply(line);
}

} // namespace ldb
