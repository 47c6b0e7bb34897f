#include "platform/vcl/CheckListBox.h"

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

TCheckListBox::TCheckListBox(QWidget* parent)
    : QListWidget(parent)
{
}

QStringList TCheckListBox::Items() const { return listTexts(this); }

void TCheckListBox::SetItems(const QStringList& items)
{
    clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString TCheckListBox::Item(int index) const { return listText(this, index); }
void TCheckListBox::SetItem(int index, const QString& text) { setListText(this, index, text); }

bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem* i = index >= 0 && index < count() ? item(index) : nullptr;
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked)
{
    if (QListWidgetItem* i = index >= 0 && index < count() ? item(index) : nullptr)
        i->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
