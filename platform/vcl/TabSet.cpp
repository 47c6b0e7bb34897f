/*
 * Only passes the parent to the shared tab row, which holds every behaviour.
 */
#include "platform/vcl/TabSet.h"

TTabSet::TTabSet(QWidget* parent) : TabStrip(parent) { }
