#pragma once

#include "platform/vcl/Menu.h"

#include <memory>

class QMenuBar;
class QWidget;

// The menu bar of a form, shown along its top edge.
class TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(QWidget* form);
    ~TMainMenu() override;
    QMenuBar* MenuBar() const { return m_bar; }

protected:
    void itemAdded(TMenuItem* item) override;

private:
    std::unique_ptr<QMenuBar> m_ownBar; // only without a form to own the bar
    QMenuBar* m_bar = nullptr;
};
