/*
 * Paints a rectangle with a one-pixel outline over its fill, optionally overlaid with a hatch
 * pattern, and reports mouse presses through MouseDown. A factory is registered once, when the
 * first TShape is built, and gives each shape an accessible interface with the role that shape
 * holds.
 */
#include "platform/vcl/Shape.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace {

QAccessibleInterface* shapeAccessible(const QString& key, QObject* object)
{
    // Only widgets whose class key is TShape get an interface; everything else gets nullptr from
    // this factory.
    if (key != u"TShape" || !object || !object->isWidgetType())
        return nullptr;
    auto* shape = static_cast<TShape*>(object);
    return new QAccessibleWidget(shape, shape->AccessibleRole());
}

} // namespace

TShape::TShape(QWidget* parent) : QWidget(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(shapeAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
}

void TShape::SetHatch(Qt::BrushStyle style, const QColor& color)
{
    if (style == m_hatch && color == m_hatchColor)
        return;
    m_hatch = style;
    m_hatchColor = color;
    update();
}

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
    // Shrinking the rectangle by one pixel keeps the outline's right and bottom edges inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_hatch != Qt::NoBrush) {
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(m_hatchColor, m_hatch));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button());
    QWidget::mousePressEvent(event);
}
