/*
 * Declares a menu whose items go into a separately owned QMenu, which is shown at a global point
 * when Popup is called.
 */
#pragma once

#include "platform/vcl/Menu.h"

#include <memory>

class QMenu;
class QPoint;

// A context menu, popped up on request.
class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject* parent = nullptr);
    ~TPopupMenu() override;

    QMenu* Menu() const { return m_menu.get(); }
    void Popup(const QPoint& globalPos);

protected:
    void itemAdded(TMenuItem* item) override;

private:
    std::unique_ptr<QMenu> m_menu;
};
