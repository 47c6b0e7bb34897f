#pragma once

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

signals:
    void MouseDown(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};
