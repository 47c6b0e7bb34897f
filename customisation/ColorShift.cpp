/*
 * Converts colours between RGB channels of 0 to 255 and integer hue, luminance and saturation on a
 * 0 to 240 scale, and moves a colour's luminance through that model. ShiftLuminance goes from RGB
 * to HLS, changes only the luminance, and converts back with ColorHLSToRGB, so hue and saturation
 * carry through apart from rounding. Each division adds half its divisor first, so it rounds to
 * nearest instead of down.
 */
#include "customisation/ColorShift.h"

#include <algorithm>

namespace {

constexpr int HLSMax = 240;
constexpr int RGBMax = 255;
// The hue given to greys, where it is undefined.
constexpr int UndefinedHue = HLSMax * 2 / 3;

// Gives one channel on the 0 to 240 scale from the two luminance bounds. The hue is first wrapped
// once into 0 to 240. The channel then ramps from n1 up to n2 over the first sixth of the circle
// and holds n2 up to half of it. It ramps back down until two thirds and stays at n1 after that.
int hueToRGB(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HLSMax;
    if (hue > HLSMax)
        hue -= HLSMax;
    if (hue < HLSMax / 6)
        return n1 + ((n2 - n1) * hue + HLSMax / 12) / (HLSMax / 6);
    if (hue < HLSMax / 2)
        return n2;
    if (hue < HLSMax * 2 / 3)
        return n1 + ((n2 - n1) * (HLSMax * 2 / 3 - hue) + HLSMax / 12) / (HLSMax / 6);
    return n1;
}

int channel(int value)
{
    return std::clamp(value, 0, RGBMax);
}

} // namespace

THLSColor ColorRGBToHLS(const QColor& color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THLSColor hls;
    // Pure red (255, 0, 0) gives luminance (255·240 + 255) / 510 = 120 and saturation 240. With
    // gDelta = bDelta = 40, the hue is 0.
    hls.Luminance = ((cMax + cMin) * HLSMax + RGBMax) / (2 * RGBMax);
    if (cMax == cMin) {
        hls.Saturation = 0;
        hls.Hue = UndefinedHue;
        return hls;
    }
    const int sum = cMax + cMin;
    const int range = cMax - cMin;
    if (hls.Luminance <= HLSMax / 2)
        hls.Saturation = (range * HLSMax + sum / 2) / sum;
    else
        hls.Saturation = (range * HLSMax + (2 * RGBMax - sum) / 2) / (2 * RGBMax - sum);
    const int rDelta = ((cMax - r) * (HLSMax / 6) + range / 2) / range;
    const int gDelta = ((cMax - g) * (HLSMax / 6) + range / 2) / range;
    const int bDelta = ((cMax - b) * (HLSMax / 6) + range / 2) / range;
    if (r == cMax)
        hls.Hue = bDelta - gDelta;
    else if (g == cMax)
        hls.Hue = HLSMax / 3 + rDelta - bDelta;
    else
        hls.Hue = 2 * HLSMax / 3 + gDelta - rDelta;
    if (hls.Hue < 0)
        hls.Hue += HLSMax;
    if (hls.Hue > HLSMax)
        hls.Hue -= HLSMax;
    return hls;
}

QColor ColorHLSToRGB(const THLSColor& hls)
{
    const int h = hls.Hue, l = hls.Luminance, s = hls.Saturation;
    if (s == 0) {
        const int v = channel(l * RGBMax / HLSMax);
        return QColor(v, v, v);
    }
    const int magic2 = l <= HLSMax / 2 ? (l * (HLSMax + s) + HLSMax / 2) / HLSMax :
                                         l + s - (l * s + HLSMax / 2) / HLSMax;
    const int magic1 = 2 * l - magic2;
    return QColor(channel((hueToRGB(magic1, magic2, h + HLSMax / 3) * RGBMax + HLSMax / 2) / HLSMax),
                  channel((hueToRGB(magic1, magic2, h) * RGBMax + HLSMax / 2) / HLSMax),
                  channel((hueToRGB(magic1, magic2, h - HLSMax / 3) * RGBMax + HLSMax / 2) / HLSMax));
}

QColor ShiftLuminance(const QColor& color, int delta)
{
    delta = std::clamp(delta, -HLSMax, HLSMax);
    THLSColor hls = ColorRGBToHLS(color);
    const int l = hls.Luminance;
    int shifted = l + delta;
    // A value past the end turns round only for luminance on the far half: 240 + 20 becomes 220,
    // and 0 − 30 becomes 30. Luminance 100 shifted by +200 instead stops at 240.
    if (shifted > HLSMax)
        shifted = l > HLSMax / 2 ? std::max(0, l - delta) : HLSMax;
    else if (shifted < 0)
        shifted = l > HLSMax / 2 ? 0 : std::min(HLSMax, l - delta);
    hls.Luminance = shifted;
    return ColorHLSToRGB(hls);
}
