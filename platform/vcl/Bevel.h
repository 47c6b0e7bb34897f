/*
 * Declares TBevel, a QFrame whose shape is one of three and is remembered in m_shape for Shape().
 */
#pragma once

#include <QFrame>

// A sunken separator line or box.
class TBevel : public QFrame {
    Q_OBJECT
public:
    enum TBevelShape {
        bsBox,
        bsTopLine,
        bsLeftLine
    };

    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);

private:
    TBevelShape m_shape = bsBox;
};
