/*
 * Keeps status-bar panels as labels in the order they were added, so the index AddPanel returns
 * addresses that panel's text later; an index out of range reads as empty and writes nothing.
 */
#include "platform/vcl/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int TStatusBar::AddPanel(int width)
{
    // Pins the previous last panel at its current width before a new panel joins.
    if (!m_panels.isEmpty())
        m_panels.last()->setMinimumWidth(m_panels.last()->width());
    auto* label = new QLabel(this);
    label->setMinimumWidth(width);
    m_panels.append(label);
    addWidget(label, 1);
    return int(m_panels.size()) - 1;
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index >= 0 && index < m_panels.size())
        m_panels.at(index)->setText(text);
}
