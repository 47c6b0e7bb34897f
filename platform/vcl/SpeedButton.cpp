/*
 * Makes a tool button that never takes focus and is drawn flat until hovered.
 */
#include "platform/vcl/SpeedButton.h"

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
}
