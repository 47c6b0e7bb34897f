/*
 * Gives list rows check boxes: SetItems rebuilds every row as checkable and unchecked.
 */
#include "platform/vcl/CheckListBox.h"

TCheckListBox::TCheckListBox(QWidget* parent) : TCustomListBox(parent) { }

void TCheckListBox::SetItems(const QStringList& items)
{
    clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// No row at index reads as false.
bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem* item = row(index);
    return item && item->checkState() == Qt::Checked;
}

// No row at index leaves everything unchanged.
void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* item = row(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
