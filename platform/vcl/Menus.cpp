/*
 * Implements menu items, menus, the form's menu bar and pop-up menus in one unit. Each AddItem
 * creates a TMenuItem parented to its caller, names it, sets its caption and appends it to an
 * ordered list. TMenu then calls itemAdded, which TMainMenu routes to its bar and TPopupMenu to
 * its own QMenu. A TMenuItem gets a QMenu of its own with its first sub-item.
 */
#include "platform/vcl/Menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>

TMenuItem::TMenuItem(QObject* parent)
    : QAction(parent)
{
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const QString& caption)
{
    setText(caption);
    // Giving a separator any other caption turns it back into a plain entry.
    setSeparator(caption == QLatin1String("-"));
}

TMenuItem* TMenuItem::AddItem(const QString& name, const QString& caption)
{
    auto* item = new TMenuItem(this);
    item->setObjectName(name);
    item->SetCaption(caption);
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
    // Out-of-range indexes, negative ones included, give nullptr.
    return index >= 0 && index < Count() ? m_items[index] : nullptr;
}

TMenu::TMenu(QObject* parent)
    : QObject(parent)
{
}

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

TMainMenu::TMainMenu(QWidget* form)
    : TMenu(form)
{
    if (form) {
        m_bar = new QMenuBar(form);
        m_bar->setGeometry(0, 0, form->width(), m_bar->sizeHint().height());
    } else {
        m_ownBar = std::make_unique<QMenuBar>();
        m_bar = m_ownBar.get();
    }
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::itemAdded(TMenuItem* item)
{
    m_bar->addAction(item);
}

TPopupMenu::TPopupMenu(QObject* parent)
    : TMenu(parent)
    , m_menu(std::make_unique<QMenu>())
{
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(const QPoint& globalPos)
{
    m_menu->popup(globalPos);
}

void TPopupMenu::itemAdded(TMenuItem* item)
{
    m_menu->addAction(item);
}
