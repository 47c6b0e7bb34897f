/*
 * Paints a frame as a top-to-bottom gradient with a light top and left edge and a dark bottom and
 * right edge, using four colours addressed by index; setting a colour repaints at once.
 */
#include "platform/vcl/XiPanel.h"

#include <QLinearGradient>
#include <QPainter>

TXiPanel::TXiPanel(QWidget* parent)
    : QFrame(parent)
    , m_colors{QColor(0xF7, 0xF7, 0xF7), QColor(0xCD, 0xCD, 0xCD), QColor(0xFF, 0xFF, 0xFF), QColor(0xA8, 0xA8, 0xA8)}
{
}

QColor TXiPanel::Color(int index) const
{
    // An index outside 0..3 gives an invalid QColor.
    return index >= 0 && index < ColorCount ? m_colors.at(std::size_t(index)) : QColor();
}

void TXiPanel::SetColor(int index, const QColor& color)
{
    if (index < 0 || index >= ColorCount)
        return;
    m_colors.at(std::size_t(index)) = color;
    update();
}

void TXiPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, m_colors[0]);
    fill.setColorAt(1, m_colors[1]);
    p.fillRect(rect(), fill);
    p.setPen(m_colors[2]);
    // Edges use width()-1 and height()-1, the last pixel column and row inside the widget.
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(m_colors[3]);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}
