#pragma once

#include <QColor>

// Colours in the hue, luminance and saturation model of the original
// desktop, each 0 ... 240.
struct THLSColor {
    int Hue = 0;
    int Luminance = 0;
    int Saturation = 0;
};

THLSColor ColorRGBToHLS(const QColor& color);
QColor ColorHLSToRGB(const THLSColor& hls);

// Shifts a colour's luminance by delta (clamped to -240 ... 240), keeping
// hue and saturation. A shift that would run past white or black turns
// round for colours on the far half of the scale: white shifted +20 becomes
// a little darker, black shifted -30 a little lighter.
QColor ShiftLuminance(const QColor& color, int delta);
