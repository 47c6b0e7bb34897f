/*
 * Keeps one radio button per item text inside a group box, stacked by a vertical layout. SetItems
 * rebuilds the buttons whole. The checked button is found by scanning the list and is set by
 * unchecking every other one.
 */
#include "platform/vcl/RadioGroup.h"

#include <QVBoxLayout>

TGroupButton::TGroupButton(QWidget* parent) : QRadioButton(parent) { }

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), m_layout(new QVBoxLayout(this)) { }

QStringList TRadioGroup::Items() const
{
    QStringList out;
    for (const TGroupButton* b : m_buttons)
        out.append(b->text());
    return out;
}

void TRadioGroup::SetItems(const QStringList& items)
{
    // The checked index is saved before the buttons are deleted: index 2 survives a new list of 3
    // items but becomes -1 with only 2.
    const int index = ItemIndex();
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (const QString& text : items) {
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
    for (int i = 0; i < Count(); ++i) {
        if (m_buttons[i]->isChecked())
            return i;
    }
    // -1 when no button is checked, which includes an empty group.
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    for (int i = 0; i < Count(); ++i) {
        // Exclusive buttons cannot all be unchecked without this.
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(i == index);
        m_buttons[i]->setAutoExclusive(true);
    }
}
