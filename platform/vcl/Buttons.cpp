/*
 * Constructs the button classes; only TSpeedButton sets anything, taking no keyboard focus and
 * drawing auto-raised.
 */
#include "platform/vcl/Buttons.h"

TButton::TButton(QWidget* parent)
    : QPushButton(parent)
{
}

TBitBtn::TBitBtn(QWidget* parent)
    : TButton(parent)
{
}

TSpeedButton::TSpeedButton(QWidget* parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
}

TXiButton::TXiButton(QWidget* parent)
    : QPushButton(parent)
{
}
