/*
 * TBitBtn's constructor only passes the parent on to TButton.
 */
#include "platform/vcl/BitBtn.h"

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) { }
