/*
 * Shows a TMenu's items in a QMenu that the pop-up owns, opened at a screen position by Popup.
 */
#include "platform/vcl/PopupMenu.h"

#include "platform/vcl/MenuItem.h"

#include <QMenu>

TPopupMenu::TPopupMenu(QObject* parent) : TMenu(parent), m_menu(std::make_unique<QMenu>()) { }

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(const QPoint& globalPos)
{
    m_menu->popup(globalPos);
}

void TPopupMenu::itemAdded(TMenuItem* item)
{
    m_menu->addAction(item);
}
