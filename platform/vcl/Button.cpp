/*
 * TButton's constructor only passes the parent on to QPushButton.
 */
#include "platform/vcl/Button.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) { }
