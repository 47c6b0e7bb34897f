/*
 * Constructs the radio button; its caption and checked state map straight onto QRadioButton.
 */
#include "platform/vcl/RadioButton.h"

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) { }
