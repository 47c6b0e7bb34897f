/*
 * Works out the horizontal geometry of a camera from one proportion: sensor width in mm over focal
 * length in mm equals scene width over distance in m. getSensor turns the chip and resolution
 * enumerators into a sensor width (the 1-inch reference width for the resolution's aspect, times
 * the chip's factor) and a pixel count across. Each public computation solves the proportion for
 * the missing value, then adds the pixel density on the scene and the view angle. Zero inputs are
 * replaced by 1 m or 0.1 mm so no division is by zero.
 */
#include "lens/VizaDaziulate.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Indexed by the TCameraChipSize value, so kChips must list the chips in enumerator order.
// ChipSizeName drops the name's first three characters and turns the first underscore into "/" and
// the second into ".".
struct ChipEntry {
    const char* name; // enumerator name; the display text derives from it
    double factor; // sensor width as a fraction of a 1-inch chip's
};

// Exact reciprocals written out, never divided at run time.
constexpr ChipEntry kChips[ChipSizeCount] = {
    {"ccsNONE", 0.0},
    {"css1", 1.0},
    {"ccs2_3", 0.66666666666666666667},
    {"ccs1_1_7", 0.58823529411764705882},
    {"ccs1_1_8", 0.55555555555555555556},
    {"ccs1_2", 0.5},
    {"ccs1_2_3", 0.43478260869565217391},
    {"ccs1_2_5", 0.4},
    {"ccs1_2_7", 0.37037037037037037037},
    {"ccs1_3", 0.33333333333333333333},
    {"ccs1_3_2", 0.3125},
    {"ccs1_3_6", 0.27777777777777777778},
    {"ccs1_4", 0.25},
    {"ccs1_8", 0.125},
    {"ccs1_2_8", 0.35714285714285714286},
    {"ccs1_6", 0.16666666666666666667},
};

// Short aliases so the resolution table stays on few lines.
constexpr double kNarrow = ReferenceWidthNarrowMm;
constexpr double kWide = ReferenceWidthWideMm;

// pixels is the count across only; referenceWidth picks the 1-inch width for the picture's aspect:
// narrow for 4:3 and 5:4, wide for 16:9 and 16:10.
struct ResolutionEntry {
    const char* name;
    std::int32_t pixels;
    double referenceWidth;
};

// Indexed by the TLensResolution value, so the rows must follow the enumerator order.
constexpr ResolutionEntry kResolutions[LensResolutionCount] = {
    {"res320x240", 320, kNarrow},  {"res384x288", 384, kNarrow},    {"res640x480", 640, kNarrow},
    {"res768x480", 768, kWide},    {"res768x576", 768, kNarrow},    {"res1024x576", 1024, kWide},
    {"res1280x720", 1280, kWide},  {"res1280x1024", 1280, kNarrow}, {"res1600x900", 1600, kWide},
    {"res1920x1080", 1920, kWide}, {"res2048x1152", 2048, kWide},   {"res2560x1440", 2560, kWide},
};

// Degrees per radian, 180 / pi.
constexpr double kRadToDeg = 57.295779513082320877;

} // namespace

// Examples: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2; NaN and infinities give 0, and values beyond
// the int32 range are clamped to its ends before the cast.
std::int32_t RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // nearbyint follows the rounding mode, which is to-nearest-even unless
    // someone changed it; say so explicitly.
    const int mode = std::fegetround();
    // The caller's rounding mode is saved and restored, so this call leaves it unchanged.
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value);
    std::fesetround(mode);
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    if (r < lo)
        r = lo;
    if (r > hi)
        r = hi;
    return static_cast<std::int32_t>(r);
}

// Out-of-range enumerators fall back to 320 pixels, the wide reference and a width of 0. Example:
// 1/2.7" at 1920x1080 gives 14.76 * 0.37037 = 5.467 mm across 1920 pixels.
TVizaDaziulate::Sensor TVizaDaziulate::getSensor(TCameraChipSize ChipSize, TLensResolution Resolution)
{
    Sensor s{0.0, 320};
    double reference = kWide;
    if (Resolution < LensResolutionCount) {
        s.pixels = kResolutions[Resolution].pixels;
        reference = kResolutions[Resolution].referenceWidth;
    }
    if (ChipSize < ChipSizeCount)
        s.widthMm = reference * kChips[ChipSize].factor;
    return s;
}

double ChipFactor(TCameraChipSize ChipSize)
{
    return ChipSize < ChipSizeCount ? kChips[ChipSize].factor : 0.0;
}

// Equal to 2 * atan(h / Distance), in degrees. Example: scene width 2 m at 1 m gives h = 1, asin(1
// / sqrt 2) = 45 degrees, so 90 degrees.
double TVizaDaziulate::getViewAngle(double SceneWidth, double Distance)
{
    const double h = SceneWidth / 2;
    return 2 * std::asin(h / std::sqrt(Distance * Distance + h * h)) * kRadToDeg;
}

// Example: 5.467 mm sensor, 1920 pixels, 10 m, 5 m scene: focal 5.467 * 10 / 5 = 10.93 mm, 1920 /
// 5 = 384 px/m, angle 2 * atan(2.5 / 10) = 28.07 degrees. A zero sensor width still yields density
// and angle, with a Value of 0.
TVizaDaziResult TVizaDaziulate::getObjectiveSize(TCameraChipSize ChipSize, TLensResolution Resolution,
                                                 double DistanceMeter, double SceneWidthMeter) const
{
    TVizaDaziResult r;
    double W = SceneWidthMeter == 0 ? 1 : SceneWidthMeter;
    double D = DistanceMeter == 0 ? 1 : DistanceMeter;
    const Sensor s = getSensor(ChipSize, Resolution);
    r.PixelPerMeter = RoundHalfEven(s.pixels / W);
    r.Angle = getViewAngle(W, D);
    r.Value = s.widthMm * D / W;
    return r;
}

TVizaDaziResult TVizaDaziulate::getSceneWidth(TCameraChipSize ChipSize, TLensResolution Resolution,
                                              double ObjectiveSize, double DistanceMeter) const
{
    TVizaDaziResult r;
    const double D = DistanceMeter == 0 ? 1 : DistanceMeter;
    const double f = ObjectiveSize == 0 ? 0.1 : ObjectiveSize;
    const Sensor s = getSensor(ChipSize, Resolution);
    if (s.widthMm == 0)
        return r; // no sensor: nothing to compute, all zero
    // mm times m over mm leaves metres of scene width.
    r.Value = s.widthMm * D / f;
    r.PixelPerMeter = RoundHalfEven(s.pixels / r.Value);
    r.Angle = getViewAngle(r.Value, D);
    return r;
}

TVizaDaziResult TVizaDaziulate::getDistanceMeter(TCameraChipSize ChipSize, TLensResolution Resolution,
                                                 double ObjectiveSize, double SceneWidthMeter) const
{
    TVizaDaziResult r;
    const double W = SceneWidthMeter == 0 ? 1 : SceneWidthMeter;
    const double f = ObjectiveSize == 0 ? 0.1 : ObjectiveSize;
    const Sensor s = getSensor(ChipSize, Resolution);
    if (s.widthMm == 0)
        return r; // no sensor: nothing to compute, all zero
    // Focal length times scene width over sensor width; mm over mm leaves metres of distance.
    r.Value = f * W / s.widthMm;
    r.PixelPerMeter = RoundHalfEven(s.pixels / W);
    r.Angle = getViewAngle(W, r.Value);
    return r;
}

// Example: "ccs1_2_7" becomes "1_2_7", then "1/2_7", then "1/2.7", and the inch sign is appended.
std::string ChipSizeName(TCameraChipSize ChipSize)
{
    if (ChipSize == ccsNONE || ChipSize >= ChipSizeCount)
        return "---";
    std::string text = std::string(kChips[ChipSize].name).substr(3);
    if (auto i = text.find('_'); i != std::string::npos)
        text[i] = '/';
    if (auto i = text.find('_'); i != std::string::npos)
        text[i] = '.';
    return text + '"';
}

std::string ResolutionName(TLensResolution Resolution)
{
    if (Resolution >= LensResolutionCount)
        return {};
    // Example: "res1920x1080" becomes "1920x1080".
    return std::string(kResolutions[Resolution].name).substr(3);
}

// Example for a face (120, 160): 140 px/m is yellow, 160 is green, 119 is red. Unknown scenarios
// rate red.
TScenarioRating RateScenario(TScenario Scenario, std::int32_t PixelPerMeter)
{
    if (Scenario >= ScenarioCount)
        return srRed;
    const TScenarioThreshold& t = ScenarioThresholds[Scenario];
    return PixelPerMeter >= t.Good ? srGreen : PixelPerMeter >= t.Minimum ? srYellow : srRed;
}
