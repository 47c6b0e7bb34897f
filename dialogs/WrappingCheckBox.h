#pragma once

#include <QCheckBox>

// A check box whose caption wraps at its words to the box's width, its
// height following the lines (a check box of the toolkit keeps its caption
// on one line). The box sits beside the first line, and a click anywhere on
// the caption toggles it, as on a box of one line.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QSize indicatorSize() const;
    int textLeft() const;
    int firstLineHeight() const;
    QRect textRect(int width) const;
};
