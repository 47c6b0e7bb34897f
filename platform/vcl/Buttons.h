#pragma once

#include <QPushButton>
#include <QToolButton>

// Push buttons. TBitBtn is a TButton with a glyph, as in the original class
// tree, so class-membership tests see it as a button too.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
};

// A flat button without focus, usually on a panel or tool area.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

// The styled push button of the suite; here only what is read and written.
class TXiButton : public QPushButton {
    Q_OBJECT
public:
    explicit TXiButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
