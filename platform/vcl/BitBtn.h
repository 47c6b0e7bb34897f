#pragma once

#include "platform/vcl/Button.h"

// A push button with a glyph. It is a TButton, as in the original class
// tree, so class-membership tests see it as a button too.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr);
};
