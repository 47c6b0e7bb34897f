#include "platform/vcl/GradientPanel.h"

TgradientPanel::TgradientPanel(QWidget* parent) : TPanel(parent) { }
