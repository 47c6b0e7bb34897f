/*
 * Maps each bevel shape to a QFrame shape, always with a sunken shadow.
 */
#include "platform/vcl/Bevel.h"

TBevel::TBevel(QWidget* parent) : QFrame(parent)
{
    // Sets the frame to match the bsBox default of m_shape.
    SetShape(bsBox);
}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    setFrameShadow(QFrame::Sunken);
    switch (shape) {
    case bsBox:
        setFrameShape(QFrame::Box);
        break;
    case bsTopLine:
        setFrameShape(QFrame::HLine);
        break;
    case bsLeftLine:
        setFrameShape(QFrame::VLine);
        break;
    }
}
