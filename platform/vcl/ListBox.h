#pragma once

#include "platform/vcl/CustomListBox.h"

// A list of texts.
class TListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);
};
