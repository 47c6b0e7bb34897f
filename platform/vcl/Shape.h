#pragma once

#include <QAccessible>
#include <QColor>
#include <QWidget>

// A filled rectangle with an outline: the window's bars and backgrounds.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor() const { return m_brush; }
    void SetBrushColor(const QColor& color);
    QColor PenColor() const { return m_pen; }
    void SetPenColor(const QColor& color);
    // A pattern drawn over the fill in its own colour (Qt::NoBrush: none),
    // so that what the fill's colour says shows without colour too.
    Qt::BrushStyle HatchStyle() const { return m_hatch; }
    void SetHatch(Qt::BrushStyle style, const QColor& color = Qt::black);
    // What a screen reader takes the shape for: a pane (Client) unless it
    // tells something, as a bar does (Graphic, with an accessible name).
    QAccessible::Role AccessibleRole() const { return m_role; }
    void SetAccessibleRole(QAccessible::Role role) { m_role = role; }

signals:
    void MouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
    Qt::BrushStyle m_hatch = Qt::NoBrush;
    QColor m_hatchColor = Qt::black;
    QAccessible::Role m_role = QAccessible::Client;
};
