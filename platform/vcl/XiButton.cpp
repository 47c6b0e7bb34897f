#include "platform/vcl/XiButton.h"

TXiButton::TXiButton(QWidget* parent) : QPushButton(parent) { }
