#pragma once

#include "platform/vcl/TabStrip.h"

// A row of tabs without pages; it differs from TTabSet in the original's
// looks only.
class TTabControl : public vcl::TabStrip {
    Q_OBJECT
public:
    explicit TTabControl(QWidget* parent = nullptr);
};
