/*
 * Constructs the group box; its caption accessors are inline.
 */
#include "platform/vcl/GroupBox.h"

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) { }
