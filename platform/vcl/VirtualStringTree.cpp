/*
 * Keeps header columns, each with a text and a hint, in the tree's header item, and hides those
 * hints by filtering tooltip events on the header's viewport. AddColumn raises the column count by
 * one and returns the new index; the accessors return empty or do nothing for indices outside the
 * count.
 */
#include "platform/vcl/VirtualStringTree.h"

#include <QEvent>
#include <QHeaderView>

TVirtualStringTree::TVirtualStringTree(QWidget* parent) : QTreeWidget(parent)
{
    // Starts without columns, so the first AddColumn returns 0; the filter sits on the viewport
    // because that is where the header's tooltip events arrive.
    setColumnCount(0);
    header()->viewport()->installEventFilter(this);
}

int TVirtualStringTree::AddColumn(const QString& text, const QString& hint)
{
    const int index = columnCount();
    setColumnCount(index + 1);
    headerItem()->setText(index, text);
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
    m_headerShowHint = on;
}

bool TVirtualStringTree::eventFilter(QObject* watched, QEvent* event)
{
    // Column hints show only with the header's show-hint option on.
    if (event->type() == QEvent::ToolTip && !m_headerShowHint && watched == header()->viewport())
        return true;
    // Returning true above consumes the tooltip, so no hint appears; every other event goes on as
    // usual.
    return QTreeWidget::eventFilter(watched, event);
}
