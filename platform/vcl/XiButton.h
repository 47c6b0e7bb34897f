#pragma once

#include <QPushButton>

// The styled push button of the suite; here only what is read and written.
class TXiButton : public QPushButton {
    Q_OBJECT
public:
    explicit TXiButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
