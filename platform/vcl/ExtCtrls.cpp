/*
 * Implements the control wrappers. The radio group creates and owns one button per item. The plain
 * and checkable lists share bounds-checked text helpers. The tab strips are rebuilt from a string
 * list. The two tree-based views keep column captions and hints in their header item. Every
 * indexed accessor treats an out-of-range index as empty text, nullptr or no change. The string
 * tree filters its header viewport so tooltip events can be swallowed while header hints are off.
 */
#include "platform/vcl/ExtCtrls.h"

#include <QEvent>
#include <QHeaderView>
#include <QVBoxLayout>

TGroupButton::TGroupButton(QWidget* parent)
    : QRadioButton(parent)
{
}

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_layout(new QVBoxLayout(this))
{
}

QStringList TRadioGroup::Items() const
{
    QStringList out;
    for (const TGroupButton* b : m_buttons)
        out.append(b->text());
    return out;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // The checked index is read before the buttons go so it can be restored: index 2 stays 2 with
    // three new items, becomes -1 with two, and -1 stays -1.
    const int index = ItemIndex();
    // Deleting the buttons also takes them out of the layout; the list must then be cleared so it
    // holds no dangling pointers.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (const QString& text : items) {
        // Each button is a child of the group, so auto-exclusive buttons act as one exclusive set.
        auto* b = new TGroupButton(this);
        b->setText(text);
        m_layout->addWidget(b);
        m_buttons.append(b);
    }
    SetItemIndex(index < Count() ? index : -1);
}

QString TRadioGroup::Item(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[index]->text() : QString();
}

void TRadioGroup::SetItem(int index, const QString& text)
{
    if (index >= 0 && index < Count())
        m_buttons[index]->setText(text);
}

TGroupButton* TRadioGroup::Button(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[index] : nullptr;
}

int TRadioGroup::ItemIndex() const
{
    // Returns the first checked button, or -1 when none is checked.
    for (int i = 0; i < Count(); ++i) {
        if (m_buttons[i]->isChecked())
            return i;
    }
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index outside 0..Count-1, such as -1, leaves every button unchecked.
    for (int i = 0; i < Count(); ++i) {
        // Exclusive buttons cannot all be unchecked without this.
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(i == index);
        m_buttons[i]->setAutoExclusive(true);
    }
}

namespace {
// TListBox and TCheckListBox both derive from QListWidget directly, so their text accessors share
// these helpers.
QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QString listText(const QListWidget* list, int index)
{
    const QListWidgetItem* item = index >= 0 && index < list->count() ? list->item(index) : nullptr;
    return item ? item->text() : QString();
}

void setListText(QListWidget* list, int index, const QString& text)
{
    if (QListWidgetItem* item = index >= 0 && index < list->count() ? list->item(index) : nullptr)
        item->setText(text);
}

} // namespace

TListBox::TListBox(QWidget* parent)
    : QListWidget(parent)
{
}

QStringList TListBox::Items() const { return listTexts(this); }

void TListBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
}

QString TListBox::Item(int index) const { return listText(this, index); }
void TListBox::SetItem(int index, const QString& text) { setListText(this, index, text); }

TCheckListBox::TCheckListBox(QWidget* parent)
    : QListWidget(parent)
{
}

QStringList TCheckListBox::Items() const { return listTexts(this); }

void TCheckListBox::SetItems(const QStringList& items)
{
    clear();
    for (const QString& text : items) {
        // Passing the list as parent appends the item. Each item starts user-checkable and
        // unchecked, so Checked() reads false until it is set.
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString TCheckListBox::Item(int index) const { return listText(this, index); }
void TCheckListBox::SetItem(int index, const QString& text) { setListText(this, index, text); }

bool TCheckListBox::Checked(int index) const
{
    // Outside the list this gives false, the same as an unchecked row.
    const QListWidgetItem* i = index >= 0 && index < count() ? item(index) : nullptr;
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* i = index >= 0 && index < count() ? item(index) : nullptr)
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

namespace vcl {

QStringList TabStrip::Tabs() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(tabText(i));
    return out;
}

void TabStrip::SetTabs(const QStringList& tabs)
{
    // Tabs are removed from the end so no index shifts, and the new ones are then added in list
    // order.
    while (count() > 0)
        removeTab(count() - 1);
    for (const QString& t : tabs)
        addTab(t);
}

} // namespace vcl

TTabSet::TTabSet(QWidget* parent)
    : TabStrip(parent)
{
}

TTabControl::TTabControl(QWidget* parent)
    : TabStrip(parent)
{
}

TListView::TListView(QWidget* parent)
    : QTreeWidget(parent)
{
    // Rows get no expand decoration, as in a report view. Columns start at zero and grow only
    // through AddColumn.
    setRootIsDecorated(false);
    setColumnCount(0);
}

int TListView::AddColumn(const QString& caption)
{
    // The new column's index is the old count: with 2 columns the caption goes to index 2, and 3
    // columns remain.
    const int index = columnCount();
    setColumnCount(index + 1);
    headerItem()->setText(index, caption);
    return index;
}

QString TListView::ColumnCaption(int index) const
{
    return index >= 0 && index < columnCount() ? headerItem()->text(index) : QString();
}

void TListView::SetColumnCaption(int index, const QString& caption)
{
    if (index >= 0 && index < columnCount())
        headerItem()->setText(index, caption);
}

TVirtualStringTree::TVirtualStringTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(0);
    // Filtering the header viewport is what lets eventFilter suppress the header's tooltips.
    header()->viewport()->installEventFilter(this);
}

int TVirtualStringTree::AddColumn(const QString& text, const QString& hint)
{
    const int index = columnCount();
    setColumnCount(index + 1);
    headerItem()->setText(index, text);
    // The hint is kept as the header item's tooltip for that column.
    headerItem()->setToolTip(index, hint);
    return index;
}

QString TVirtualStringTree::ColumnText(int index) const
{
    return index >= 0 && index < columnCount() ? headerItem()->text(index) : QString();
}

void TVirtualStringTree::SetColumnText(int index, const QString& text)
{
    if (index >= 0 && index < columnCount())
        headerItem()->setText(index, text);
}

QString TVirtualStringTree::ColumnHint(int index) const
{
    return index >= 0 && index < columnCount() ? headerItem()->toolTip(index) : QString();
}

void TVirtualStringTree::SetColumnHint(int index, const QString& hint)
{
    if (index >= 0 && index < columnCount())
        headerItem()->setToolTip(index, hint);
}

void TVirtualStringTree::SetHeaderShowHint(bool on)
{
    // Only stores the flag; eventFilter reads it on each tooltip event, so nothing needs
    // refreshing.
    m_headerShowHint = on;
}

bool TVirtualStringTree::eventFilter(QObject* watched, QEvent* event)
{
    // Column hints show only with the header's show-hint option on.
    if (event->type() == QEvent::ToolTip && !m_headerShowHint && watched == header()->viewport())
        return true;
    // Other events, and tooltips while hints are on, pass on unchanged.
    return QTreeWidget::eventFilter(watched, event);
}
