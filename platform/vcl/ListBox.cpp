#include "platform/vcl/ListBox.h"

namespace {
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
