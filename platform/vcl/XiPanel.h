#pragma once

#include <QColor>
#include <QFrame>
#include <array>

// The panel of the button pack: a vertical gradient from its face to its
// gradient colour with a light upper and a dark lower edge. Its colours are
// set by index: 0 face, 1 gradient, 2 light edge, 3 dark edge.
class TXiPanel : public QFrame {
    Q_OBJECT
public:
    explicit TXiPanel(QWidget* parent = nullptr);

    static constexpr int ColorCount = 4;
    QColor Color(int index) const;
    // Indices outside 0..3 are ignored.
    void SetColor(int index, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QColor, ColorCount> m_colors;
};
