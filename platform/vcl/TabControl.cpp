/*
 * Only hands the parent on to the shared tab row, which does the rest.
 */
#include "platform/vcl/TabControl.h"

TTabControl::TTabControl(QWidget* parent) : TabStrip(parent) { }
