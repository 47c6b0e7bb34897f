#pragma once

// The lens model: a camera (sensor size and horizontal resolution) looking at
// a scene. Given two of focal length, distance and scene width it computes
// the third, with the pixel density on the object and the view angle.
// Stateless and free of any GUI, so it can be used from anywhere.
//
// Units: focal length in mm, distance and scene width in m, density in
// pixels per metre of scene width, angles in degrees. All horizontal.

#include "utilities/CameraChipSize.h"

#include <cstdint>
#include <string>

enum TLensResolution : std::uint8_t {
    res320x240 = 0,
    res384x288,
    res640x480,
    res768x480,
    res768x576,
    res1024x576,
    res1280x720,
    res1280x1024,
    res1600x900,
    res1920x1080,
    res2048x1152,
    res2560x1440,
};

inline constexpr int LensResolutionCount = 12;

// The sensor width of a 1-inch chip, in mm: 4:3 and 5:4 pictures, and the
// wide formats.
inline constexpr double ReferenceWidthNarrowMm = 13.6;
inline constexpr double ReferenceWidthWideMm = 14.76;

struct TVizaDaziResult {
    double Value = 0;
    std::int32_t PixelPerMeter = 0;
    double Angle = 0;
};

class TVizaDaziulate {
public:
    TVizaDaziulate() = default;

    // The focal length that shows SceneWidthMeter across the picture at
    // DistanceMeter.
    TVizaDaziResult getObjectiveSize(TCameraChipSize ChipSize, TLensResolution Resolution, double DistanceMeter,
                                     double SceneWidthMeter) const;
    // The scene width an objective of ObjectiveSize mm shows at DistanceMeter.
    TVizaDaziResult getSceneWidth(TCameraChipSize ChipSize, TLensResolution Resolution, double ObjectiveSize,
                                  double DistanceMeter) const;
    // The distance at which an objective of ObjectiveSize mm shows
    // SceneWidthMeter.
    TVizaDaziResult getDistanceMeter(TCameraChipSize ChipSize, TLensResolution Resolution, double ObjectiveSize,
                                     double SceneWidthMeter) const;

private:
    struct Sensor {
        double widthMm;
        std::int32_t pixels;
    };
    static Sensor getSensor(TCameraChipSize ChipSize, TLensResolution Resolution);
    static double getViewAngle(double SceneWidth, double Distance);
};

// The five surveillance tasks whose bars the window colours, in its order,
// with the pixel densities (pix/m) at which a task is just possible
// (Minimum) and done well (Good).
enum TScenario : std::uint8_t {
    scGroup = 0,
    scPerson,
    scFace,
    scDetails,
    scPlate,
};
inline constexpr int ScenarioCount = 5;

struct TScenarioThreshold {
    std::int32_t Minimum;
    std::int32_t Good;
};
inline constexpr TScenarioThreshold ScenarioThresholds[ScenarioCount] = {
    {15, 20}, // group of people
    {30, 50}, // single person
    {120, 160}, // face
    {150, 200}, // high details
    {200, 300}, // licence plate
};

// A bar's colour: red below Minimum, yellow from Minimum, green from Good.
enum TScenarioRating : std::uint8_t {
    srRed = 0,
    srYellow,
    srGreen,
};
TScenarioRating RateScenario(TScenario Scenario, std::int32_t PixelPerMeter);

// A chip size's sensor width as a fraction of the reference width; 0 for
// none and for values beyond the enumeration.
double ChipFactor(TCameraChipSize ChipSize);

// The display text of a chip size: "---" for none, else e.g. 1/2.7 followed
// by the inch sign.
std::string ChipSizeName(TCameraChipSize ChipSize);

// The display text of a resolution: its enumerator name without "res"
// (empty for values outside the enumeration).
std::string ResolutionName(TLensResolution Resolution);

// Nearest integer, halves to the even neighbour.
std::int32_t RoundHalfEven(double value);
