/*
 * Makes text-only tool buttons and keeps them in the order added, so Buttons(i) gives the i-th
 * button and nullptr for any index outside 0..ButtonCount()-1.
 */
#include "platform/vcl/ToolBar.h"

TToolButton::TToolButton(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

TToolBar::TToolBar(QWidget* parent) : QToolBar(parent) { }

TToolButton* TToolBar::AddButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new TToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    addWidget(button);
    m_buttons.append(button);
    return button;
}

TToolButton* TToolBar::Buttons(int index) const
{
    return index >= 0 && index < ButtonCount() ? m_buttons[index] : nullptr;
}
