/*
 * Builds menu entries whose captions may mark separators and whose sub-items go, in order, into a
 * QMenu that the entry owns.
 */
#include "platform/vcl/MenuItem.h"

#include <QMenu>

TMenuItem::TMenuItem(QObject* parent) : QAction(parent) { }

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const QString& caption)
{
    setText(caption);
    setSeparator(caption == QLatin1String("-"));
}

TMenuItem* TMenuItem::AddItem(const QString& name, const QString& caption)
{
    auto* item = new TMenuItem(this);
    item->setObjectName(name);
    item->SetCaption(caption);
    // The sub-menu is created with the first sub-item, so an item without any stays a plain
    // action.
    if (!m_subMenu) {
        m_subMenu = std::make_unique<QMenu>();
        setMenu(m_subMenu.get());
    }
    m_subMenu->addAction(item);
    m_items.append(item);
    return item;
}

TMenuItem* TMenuItem::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[index] : nullptr;
}
