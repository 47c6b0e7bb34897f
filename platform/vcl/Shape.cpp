#include "platform/vcl/Shape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) { }

void TShape::SetBrushColor(const QColor& color)
{
    if (color == m_brush)
        return;
    m_brush = color;
    update();
}

void TShape::SetPenColor(const QColor& color)
{
    if (color == m_pen)
        return;
    m_pen = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(m_pen, 1));
    p.setBrush(m_brush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button());
    QWidget::mousePressEvent(event);
}
