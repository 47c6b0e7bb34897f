/*
 * Creates top-level items owned by the menu, keeps them in order, and lets subclasses show each
 * one through itemAdded.
 */
#include "platform/vcl/Menu.h"

#include "platform/vcl/MenuItem.h"

TMenu::TMenu(QObject* parent) : QObject(parent) { }

TMenuItem* TMenu::AddItem(const QString& name, const QString& caption)
{
    auto* item = new TMenuItem(this);
    item->setObjectName(name);
    item->SetCaption(caption);
    m_items.append(item);
    itemAdded(item);
    return item;
}

TMenuItem* TMenu::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[index] : nullptr;
}
