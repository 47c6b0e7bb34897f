/*
 * Constructs the one-line edit field; its accessors are inline.
 */
#include "platform/vcl/Edit.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { }
