#pragma once

// What a planner asks of one camera: the sensor, resolution and lens, where
// the camera hangs and what it looks at, in; for each end of the lens the
// angles, the scene, the pixel density with the calculator's five ratings,
// the tilt, the ground the picture covers and the distances up to which the
// four DORI levels are reached, out. A pure function of plain values, cheap
// enough to recompute a table of cameras on every keystroke.
//
// Units: focal lengths and sensor sizes in mm, lengths in m, angles in
// degrees, densities in pixels per metre.
//
// Definitions (w, h sensor width and height, W x H the resolution, f the
// focal length):
// - Sensor of a chip size: the reference width of a 1-inch chip, 13.6 mm
//   when W/H < 1.5 and 14.76 mm otherwise, times the chip factor, as the
//   calculator window computes it for its twelve resolutions. A datasheet's
//   sensor gives w (and h). h is the given height, else w * H / W.
// - Horizontal angle 2 atan(w / 2f), vertical angle 2 atan(h / 2f). At the
//   slant distance S the scene is S w / f wide and S h / f high; the
//   density is W / scene width, rounded halves to even.
// - Mounting: camera height Hc, object height Ho (a standing person's head
//   by default), horizontal distance D from the mast to the object. Then
//   S = sqrt(D^2 + (Hc - Ho)^2); without a mounting S = D. Tilt below the
//   horizontal: given, or aimed at the object, atan2(Hc - Ho, D).
// - Ground: the picture's lower edge looks down at tilt + v/2, its upper
//   edge at tilt - v/2 (v the vertical angle). An edge at angle a meets the
//   ground Hc / tan(a) in front of the mast. The blind zone ends where the
//   lower edge meets the ground; 0 when that edge reaches or passes the
//   vertical (the view takes in the foot of the mast, as a tilt past 90
//   degrees does). The far edge is where the upper edge meets the ground; the
//   horizon when that edge is at or above the horizontal.
//   No ground in front of the mast is in the picture at all when the lower
//   edge is at or above the horizontal (the whole view above the horizon) or
//   the upper edge is past the vertical (the whole view behind the mast):
//   then both the blind zone and the far edge are the horizon (the ground in
//   front is never seen). With a given tilt the object may lie outside the
//   picture: its direction, atan2(Hc - Ho, D) below the horizontal, is
//   between the edges or not.
// - DORI levels (detect 25, observe 62.5, recognise 125, identify 250 px/m):
//   the largest slant distance where the density still reaches a level L is
//   S_L = f W / (w L); its horizontal distance D_L = sqrt(S_L^2 - (Hc-Ho)^2),
//   not reached when S_L < |Hc - Ho| (the level is missed even right under
//   or over the camera); S_L itself without a mounting. The focal length
//   that gives L at the object's distance is f_L = L w S / W.
// - In view: a person standing at the horizontal distance D in front of
//   the mast has the feet at height 0 and the head at Ho. A point at height
//   z is in the picture when its direction, atan2(Hc - z, D) below the
//   horizontal, lies between the upper and the lower edge. As D runs from 0
//   outwards that direction moves steadily towards the horizontal, so each
//   point is in view over one stretch of distances (or none): from
//   (Hc - z) / tan(edge) at one edge to the same at the other, from 0 where
//   an edge reaches the vertical on the point's side, without end (to the
//   horizon) where the picture takes in the horizontal. The feet's stretch
//   is the ground in view, [blind zone, far edge]. Without a mounting the
//   camera hangs at Ho looking level (tilt 0): the head is in view from 0
//   on, the feet from Ho / tan(v/2) on.
// - A DORI level is seen where it is reached and the person is in view:
//   each in-view stretch cut to [0, D_L] (the density at the head, as
//   above). A level reached only where nothing of the person is in the
//   picture has neither stretch.
// - A zoom lens: everything for both ends, the shorter focal length first,
//   whichever way round the ends were given.

#include "lens/VizaDaziulate.h"
#include "utilities/CameraChipSize.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lens {

// Pixels across (W) and down (H).
struct Resolution {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};
inline constexpr std::int32_t MinPixels = 16;
inline constexpr std::int32_t MaxPixels = 20000;

// A chip size of the calculator's list, or a datasheet's sensor in mm (then
// Chip is not looked at).
struct SensorSpec {
    TCameraChipSize Chip = ccsNONE;
    std::optional<double> WidthMm;
    std::optional<double> HeightMm; // only with WidthMm; absent: w * H / W
};

// A fixed lens has MinMm == MaxMm.
struct LensSpec {
    double MinMm = 0;
    double MaxMm = 0;
    friend bool operator==(const LensSpec&, const LensSpec&) = default;
};

inline constexpr double DefaultObjectHeightM = 1.7; // a standing person's head

struct MountingSpec {
    double HeightM = 0; // the camera above the ground, Hc
    double ObjectHeightM = DefaultObjectHeightM; // Ho
    std::optional<double> TiltDeg; // below the horizontal; absent: aimed at the object
};

// One camera. Exactly two of Lens, DistanceM and SceneWidthM are given: the
// distance and the scene width give the focal length they need; the lens
// and the distance give the scene width; the lens and the scene width give
// the distance (for each end of a zoom lens).
struct CameraSpec {
    SensorSpec Sensor;
    Resolution Pixels;
    std::optional<LensSpec> Lens;
    std::optional<double> DistanceM; // horizontal, from the mast to the object (D)
    std::optional<double> SceneWidthM; // the width wanted at the object
    std::optional<MountingSpec> Mounting; // absent: S = D, no tilt, no ground
};

// The ranges that the command line and camera lists take, and the camera
// plan window should: the calculator window's fields for the distance and
// scene width, the rest what a planner meets.
struct Limits {
    double Minimum;
    double Maximum;
    bool Contains(double value) const { return value >= Minimum && value <= Maximum; }
};
inline constexpr Limits DistanceLimits{1, 999};
// A camera with a mounting height may look at an object right below it (a
// door or ceiling camera): its horizontal distance may be 0.
inline constexpr Limits MountedDistanceLimits{0, 999};
inline constexpr Limits DistanceLimitsFor(bool mounted)
{
    return mounted ? MountedDistanceLimits : DistanceLimits;
}
inline constexpr Limits SceneWidthLimits{1, 100};
inline constexpr Limits HeightLimits{0, 999}; // camera and object
inline constexpr Limits TiltLimits{-90, 180}; // straight up to straight down and back to the horizontal behind
inline constexpr Limits SensorLimits{0.1, 100};

enum TDoriLevel : std::uint8_t {
    doriDetect = 0,
    doriObserve,
    doriRecognise,
    doriIdentify,
};
inline constexpr int DoriLevelCount = 4;
inline constexpr double DoriPixelsPerMeter[DoriLevelCount] = {25, 62.5, 125, 250};
inline constexpr std::string_view DoriNames[DoriLevelCount] = {"detect", "observe", "recognise", "identify"};

// Horizontal distances from the mast, FromM up to ToM (absent: without end,
// to the horizon).
struct DistanceRange {
    double FromM = 0;
    std::optional<double> ToM;
    friend bool operator==(const DistanceRange&, const DistanceRange&) = default;
};

struct DoriReach {
    double SlantM = 0; // S_L
    std::optional<double> DistanceM; // D_L; absent: not reached
    double FocalMm = 0; // f_L, the focal length that reaches the level at the object
    // Where the level is reached with the person's feet, or head, in the
    // picture; absent: nowhere. Always with an end (at most D_L).
    std::optional<DistanceRange> FeetInView;
    std::optional<DistanceRange> HeadInView;
};

// Where the picture meets the ground in front of the mast.
struct GroundCoverage {
    double TiltDeg = 0; // given or aimed
    double LowerEdgeDeg = 0; // tilt + v/2, below the horizontal
    double UpperEdgeDeg = 0; // tilt - v/2
    std::optional<double> BlindM; // absent: horizon, no ground in front is seen
    std::optional<double> FarM; // absent: horizon
    bool ObjectInView = true; // the object lies between the edges (always when aimed)
};

// Everything for one focal length.
struct LensEnd {
    double FocalMm = 0;
    double HorizontalAngleDeg = 0;
    double VerticalAngleDeg = 0;
    double DistanceM = 0; // D, given or computed
    double SlantM = 0; // S
    double SceneWidthM = 0;
    double SceneHeightM = 0;
    std::int32_t PixelPerMeter = 0;
    std::array<TScenarioRating, ScenarioCount> Ratings{};
    std::optional<GroundCoverage> Ground; // with a mounting only
    // Where a standing person's feet, and head, are in the picture at any
    // density; absent: nowhere in front of the mast.
    std::optional<DistanceRange> FeetInView;
    std::optional<DistanceRange> HeadInView;
    std::array<DoriReach, DoriLevelCount> Dori{};
};

enum class ViewProblem : std::uint8_t {
    None,
    NoSensor, // no chip size and no sensor width
    SensorSize, // a sensor width or height not a positive number
    Pixels, // width or height outside MinPixels..MaxPixels
    Focal, // a focal length not a positive number
    Inputs, // not exactly two of lens, distance and scene width
    Distance, // not a number >= 0 (> 0 without a mounting)
    SceneWidth, // not a positive number
    Heights, // a camera or object height not a number >= 0
    Tilt, // outside TiltLimits
    ObjectAtCamera, // slant distance 0
    TooClose, // lens and scene width: a slant distance shorter than |Hc - Ho|
    OutOfRange, // a result too large for a double
};

struct CameraView {
    ViewProblem Problem = ViewProblem::None;
    double SensorWidthMm = 0;
    double SensorHeightMm = 0;
    int EndCount = 0; // 2 for a zoom lens, else 1
    std::array<LensEnd, 2> Ends{};
    bool Ok() const { return Problem == ViewProblem::None; }
};

// The sensor of a chip size at a resolution; width 0 for no chip.
double ChipSensorWidthMm(TCameraChipSize chip, Resolution pixels);

// What Evaluate works out: everything, or all but where the person is in
// the picture (FeetInView and HeadInView, of the ends and of the levels,
// left empty), for a caller that writes no drawing and has many cameras.
enum class Extent : std::uint8_t {
    Everything,
    WithoutPersonInView,
};

CameraView Evaluate(const CameraSpec& spec, Extent extent = Extent::Everything);

// A plain sentence for a problem, e.g. "the lens, the distance and the scene
// width: exactly two are given".
std::string_view ProblemText(ViewProblem problem);

} // namespace lens
