/*
 * Declares TButton, a QPushButton whose Caption and SetCaption read and write its text.
 */
#pragma once

#include <QPushButton>

// A push button.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
