/*
 * TCheckBox's constructor only passes the parent on to QCheckBox.
 */
#include "platform/vcl/CheckBox.h"

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) { }
