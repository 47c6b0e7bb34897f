/*
 * Creates the picture label and centres any pixmap within its box.
 */
#include "platform/vcl/Image.h"

TImage::TImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}
