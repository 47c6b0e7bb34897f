/*
 * Turns a flat tree widget into a column list whose header item holds each column's caption, with
 * columns appended one by one.
 */
#include "platform/vcl/ListView.h"

TListView::TListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    // Starts with no columns, so the first AddColumn returns index 0.
    setColumnCount(0);
}

int TListView::AddColumn(const QString& caption)
{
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
