/*
 * Implements the shared list-box base. row() bounds-checks an index, and the single-item accessors
 * build on it, so an out-of-range read gives an empty string and an out-of-range write does
 * nothing.
 */
#include "platform/vcl/CustomListBox.h"

TCustomListBox::TCustomListBox(QWidget* parent) : QListWidget(parent) { }

QListWidgetItem* TCustomListBox::row(int index) const
{
    return index >= 0 && index < count() ? item(index) : nullptr;
}

QStringList TCustomListBox::Items() const
{
    QStringList out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

void TCustomListBox::SetItems(const QStringList& items)
{
    // Clearing first replaces the rows instead of appending to them.
    clear();
    addItems(items);
}

QString TCustomListBox::Item(int index) const
{
    const QListWidgetItem* item = row(index);
    return item ? item->text() : QString();
}

void TCustomListBox::SetItem(int index, const QString& text)
{
    if (QListWidgetItem* item = row(index))
        item->setText(text);
}
