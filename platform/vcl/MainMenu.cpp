/*
 * Puts a TMenu's top-level items on a menu bar that sits at the form's top edge when a form is
 * given and is otherwise owned by the menu itself.
 */
#include "platform/vcl/MainMenu.h"

#include "platform/vcl/MenuItem.h"

#include <QMenuBar>
#include <QWidget>

TMainMenu::TMainMenu(QWidget* form) : TMenu(form)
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
