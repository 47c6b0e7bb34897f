/*
 * Constructs the list box, passing its parent to TCustomListBox unchanged.
 */
#include "platform/vcl/ListBox.h"

TListBox::TListBox(QWidget* parent) : TCustomListBox(parent) { }
