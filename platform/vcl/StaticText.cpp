/*
 * Sets plain-text format, so markup in a caption is never rendered.
 */
#include "platform/vcl/StaticText.h"

TStaticText::TStaticText(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}
