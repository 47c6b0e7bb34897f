#include "platform/vcl/ComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <vector>

namespace {

// A label's text as read aloud: "&&" is an ampersand, a single "&" only
// marks the access key.
QString withoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&')
                ++i;
            else
                continue;
        }
        out.append(text.at(i));
    }
    return out;
}

// Qt's own combo box names itself by its current entry on Linux and leaves
// the label to a relation, which not every screen reader follows: this one
// is named by its accessible name or, without one, by the label whose buddy
// it is, and gives its entry as the value.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* combo = static_cast<const QComboBox*>(widget());
        switch (t) {
        case QAccessible::Name:
            if (!combo->accessibleName().isEmpty())
                return combo->accessibleName();
            if (QWidget* parent = combo->parentWidget()) {
                for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                    if (label->buddy() == combo)
                        return withoutMnemonic(label->text());
                }
            }
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return combo->isEditable() && combo->lineEdit() ? combo->lineEdit()->text() : combo->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* combo = static_cast<const QComboBox*>(widget());
        s.expandable = true;
        const bool open = combo->view() && combo->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        s.editable = combo->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        auto* combo = static_cast<QComboBox*>(widget());
        if (actionName == showMenuAction() || actionName == pressAction())
            combo->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* comboBoxAccessible(const QString& key, QObject* object)
{
    if (key == u"TComboBox" && object && object->isWidgetType())
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(comboBoxAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

void TComboBox::changeEvent(QEvent* event)
{
    // An editable box lays out its edit field anew at once; a list-only box
    // shows nothing of its list until the list opens.
    if (event->type() == QEvent::FontChange && !isEditable()) {
        m_listFontPending = true;
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void TComboBox::applyFontToList() const
{
    if (!m_listFontPending)
        return;
    m_listFontPending = false;
    // What QComboBox does on a font change: the list takes the box's font and
    // the remembered size hint is dropped.
    QEvent fontChange(QEvent::FontChange);
    const_cast<TComboBox*>(this)->QComboBox::changeEvent(&fontChange);
}

void TComboBox::showPopup()
{
    applyFontToList();
    QComboBox::showPopup();
}

QSize TComboBox::sizeHint() const
{
    applyFontToList();
    return QComboBox::sizeHint();
}

QSize TComboBox::minimumSizeHint() const
{
    applyFontToList();
    return QComboBox::minimumSizeHint();
}

QStringList TComboBox::Items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(itemText(i));
    return out;
}

void TComboBox::SetItems(const QStringList& items)
{
    const int index = currentIndex();
    clear();
    for (const QString& s : items)
        AddItem(s);
    setCurrentIndex(std::min(index, count() - 1));
}

int TComboBox::AddItem(const QString& text, qint64 itemData)
{
    int at = count();
    if (m_sorted) {
        // First entry whose text is greater: equal texts keep their order.
        at = 0;
        while (at < count() && itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, text, itemData);
    return at;
}

qint64 TComboBox::ItemData(int index) const
{
    return itemData(index).toLongLong();
}

void TComboBox::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    if (!sorted || count() < 2)
        return;
    struct Entry {
        QString text;
        QVariant data;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < count(); ++i)
        entries.push_back({itemText(i), itemData(i)});
    const QVariant selected = currentIndex() >= 0 ? QVariant(currentIndex()) : QVariant();
    const QString selectedText = currentText();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.text.compare(b.text, Qt::CaseInsensitive) < 0; });
    const bool blocked = blockSignals(true);
    clear();
    for (const Entry& e : entries)
        addItem(e.text, e.data);
    if (selected.isValid())
        setCurrentIndex(findText(selectedText));
    blockSignals(blocked);
}
