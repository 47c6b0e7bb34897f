#pragma once

#include "platform/vcl/TabStrip.h"

// A row of tabs without pages; it differs from TTabControl in the
// original's looks only.
class TTabSet : public vcl::TabStrip {
    Q_OBJECT
public:
    explicit TTabSet(QWidget* parent = nullptr);
};
