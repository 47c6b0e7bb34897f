#include "lens/CameraGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lens {

namespace {

constexpr double RadToDeg = 57.295779513082320877;
constexpr double DegToRad = 0.017453292519943295769;

// A process that started the GUI toolkit is left with the upper halves of
// the AVX registers in use: from then on each SSE instruction after a call
// into the math library waits for them, and an evaluation took 2.7 us
// instead of 0.4 us. vzeroupper clears them; the calling convention keeps
// nothing there across calls, so it changes nothing else.
#if defined(__x86_64__)
__attribute__((target("avx"))) void clearUpperVectorHalves()
{
    _mm256_zeroupper();
}
#endif

void startVectorMath()
{
#if defined(__x86_64__)
    static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    if (avx)
        clearUpperVectorHalves();
#endif
}

bool finite(double v)
{
    return std::isfinite(v);
}

double fullAngle(double size, double focal)
{
    return 2 * std::atan(size / (2 * focal)) * RadToDeg;
}

// Where a ray at angle degrees below the horizontal, from heightM up, meets
// the ground in front of the mast: the foot when it points straight down or
// past it.
double groundAt(double heightM, double angleDeg)
{
    if (angleDeg >= 90)
        return 0;
    return heightM / std::tan(angleDeg * DegToRad);
}

GroundCoverage groundCoverage(double heightM, double tiltDeg, double objectDeg, double verticalAngleDeg)
{
    GroundCoverage g;
    g.TiltDeg = tiltDeg;
    g.LowerEdgeDeg = tiltDeg + verticalAngleDeg / 2;
    g.UpperEdgeDeg = tiltDeg - verticalAngleDeg / 2;
    g.ObjectInView = objectDeg >= g.UpperEdgeDeg && objectDeg <= g.LowerEdgeDeg;
    // The whole view above the horizon or behind the mast: nothing in front.
    if (g.LowerEdgeDeg <= 0 || g.UpperEdgeDeg > 90)
        return g;
    g.BlindM = groundAt(heightM, g.LowerEdgeDeg);
    if (g.UpperEdgeDeg > 0)
        g.FarM = groundAt(heightM, g.UpperEdgeDeg);
    return g;
}

// Where a point dropM below the camera (negative: above it) is in the
// picture whose edges look lowerDeg and upperDeg below the horizontal, as
// horizontal distances in front of the mast. The point's direction runs
// from straight down (or up) at the mast towards the horizontal far off.
std::optional<DistanceRange> inViewRange(double dropM, double lowerDeg, double upperDeg)
{
    DistanceRange range;
    if (dropM >= 0) {
        // Directions in (0, 90]: the lower edge gives the near end, the
        // upper the far one. The same sums as the ground coverage's.
        if (lowerDeg <= 0 || upperDeg > 90)
            return std::nullopt;
        range.FromM = groundAt(dropM, lowerDeg);
        if (upperDeg > 0)
            range.ToM = groundAt(dropM, upperDeg);
        return range;
    }
    // Above the camera, directions in [-90, 0): mirrored.
    if (upperDeg >= 0 || lowerDeg < -90)
        return std::nullopt;
    range.FromM = groundAt(-dropM, -upperDeg);
    if (lowerDeg < 0)
        range.ToM = groundAt(-dropM, -lowerDeg);
    return range;
}

// range cut to [0, reachM]; none when nothing is left.
std::optional<DistanceRange> cutTo(const std::optional<DistanceRange>& range, const std::optional<double>& reachM)
{
    if (!range || !reachM || range->FromM > *reachM)
        return std::nullopt;
    DistanceRange cut = *range;
    cut.ToM = cut.ToM ? std::min(*cut.ToM, *reachM) : *reachM;
    return cut;
}

ViewProblem checkSpec(const CameraSpec& spec)
{
    const SensorSpec& sensor = spec.Sensor;
    if (sensor.WidthMm) {
        if (!finite(*sensor.WidthMm) || !(*sensor.WidthMm > 0))
            return ViewProblem::SensorSize;
        if (sensor.HeightMm && (!finite(*sensor.HeightMm) || !(*sensor.HeightMm > 0)))
            return ViewProblem::SensorSize;
    } else if (ChipFactor(sensor.Chip) == 0) {
        return ViewProblem::NoSensor;
    }
    for (const std::int32_t p : {spec.Pixels.Width, spec.Pixels.Height}) {
        if (p < MinPixels || p > MaxPixels)
            return ViewProblem::Pixels;
    }
    if (int(spec.Lens.has_value()) + int(spec.DistanceM.has_value()) + int(spec.SceneWidthM.has_value()) != 2)
        return ViewProblem::Inputs;
    if (spec.Lens) {
        for (const double f : {spec.Lens->MinMm, spec.Lens->MaxMm}) {
            if (!finite(f) || !(f > 0))
                return ViewProblem::Focal;
        }
    }
    if (spec.DistanceM) {
        const double d = *spec.DistanceM;
        if (!finite(d) || d < 0 || (!spec.Mounting && !(d > 0)))
            return ViewProblem::Distance;
    }
    if (spec.SceneWidthM && (!finite(*spec.SceneWidthM) || !(*spec.SceneWidthM > 0)))
        return ViewProblem::SceneWidth;
    if (spec.Mounting) {
        const MountingSpec& m = *spec.Mounting;
        if (!finite(m.HeightM) || m.HeightM < 0 || !finite(m.ObjectHeightM) || m.ObjectHeightM < 0)
            return ViewProblem::Heights;
        if (m.TiltDeg && (!finite(*m.TiltDeg) || !TiltLimits.Contains(*m.TiltDeg)))
            return ViewProblem::Tilt;
    }
    return ViewProblem::None;
}

} // namespace

double ChipSensorWidthMm(TCameraChipSize chip, Resolution pixels)
{
    // 2W < 3H is W/H < 1.5 without a division that could round.
    const bool narrow = std::int64_t(2) * pixels.Width < std::int64_t(3) * pixels.Height;
    return (narrow ? ReferenceWidthNarrowMm : ReferenceWidthWideMm) * ChipFactor(chip);
}

CameraView Evaluate(const CameraSpec& spec, Extent extent)
{
    const bool personInView = extent == Extent::Everything;
    CameraView view;
    view.Problem = checkSpec(spec);
    if (!view.Ok())
        return view;

    startVectorMath();
    const double W = spec.Pixels.Width;
    const double w = spec.Sensor.WidthMm ? *spec.Sensor.WidthMm : ChipSensorWidthMm(spec.Sensor.Chip, spec.Pixels);
    const double h = spec.Sensor.WidthMm && spec.Sensor.HeightMm ? *spec.Sensor.HeightMm : w * spec.Pixels.Height / W;
    view.SensorWidthMm = w;
    view.SensorHeightMm = h;
    const MountingSpec* mounting = spec.Mounting ? &*spec.Mounting : nullptr;
    const double rise = mounting ? mounting->HeightM - mounting->ObjectHeightM : 0; // Hc - Ho
    const double drop = std::fabs(rise);

    double focals[2] = {0, 0};
    view.EndCount = 1;
    if (spec.Lens) {
        focals[0] = spec.Lens->MinMm;
        focals[1] = spec.Lens->MaxMm;
        if (focals[1] < focals[0])
            std::swap(focals[0], focals[1]);
        if (focals[1] != focals[0])
            view.EndCount = 2;
    }

    // The object's direction from the camera, the same for every end when
    // the distance is given.
    const auto towardsObject = [&](double D) { return std::atan2(rise, D) * RadToDeg; };
    const double givenTowards = mounting && spec.DistanceM ? towardsObject(*spec.DistanceM) : 0;

    for (int e = 0; e < view.EndCount; ++e) {
        LensEnd& end = view.Ends[e];
        double f = focals[e];
        double S = 0;
        double D = 0;
        if (spec.DistanceM) {
            D = *spec.DistanceM;
            S = mounting ? std::sqrt(D * D + rise * rise) : D;
            if (!(S > 0)) {
                view.Problem = ViewProblem::ObjectAtCamera;
                return view;
            }
            if (spec.Lens) {
                end.SceneWidthM = S * w / f;
            } else {
                end.SceneWidthM = *spec.SceneWidthM;
                f = S * w / end.SceneWidthM;
            }
        } else {
            end.SceneWidthM = *spec.SceneWidthM;
            S = f * end.SceneWidthM / w;
            if (mounting) {
                if (S < drop) {
                    view.Problem = ViewProblem::TooClose;
                    return view;
                }
                D = std::sqrt(S * S - rise * rise);
            } else {
                D = S;
            }
        }
        end.FocalMm = f;
        end.DistanceM = D;
        end.SlantM = S;
        end.HorizontalAngleDeg = fullAngle(w, f);
        end.VerticalAngleDeg = fullAngle(h, f);
        end.SceneHeightM = S * h / f;
        const double density = W / end.SceneWidthM;
        if (!finite(f) || !finite(S) || !finite(D) || !finite(end.SceneWidthM) || !finite(end.SceneHeightM)
            || !finite(density)) {
            view.Problem = ViewProblem::OutOfRange;
            return view;
        }
        end.PixelPerMeter = RoundHalfEven(density);
        for (int s = 0; s < ScenarioCount; ++s)
            end.Ratings[s] = RateScenario(TScenario(s), end.PixelPerMeter);
        if (mounting) {
            const double towards = spec.DistanceM ? givenTowards : towardsObject(D);
            const double tilt = mounting->TiltDeg ? *mounting->TiltDeg : towards;
            end.Ground = groundCoverage(mounting->HeightM, tilt, towards, end.VerticalAngleDeg);
        }
        if (personInView) {
            // Without a mounting the camera hangs at the object's height,
            // looking level.
            const double objectHeight = mounting ? mounting->ObjectHeightM : DefaultObjectHeightM;
            const double cameraHeight = mounting ? mounting->HeightM : objectHeight;
            const double tilt = end.Ground ? end.Ground->TiltDeg : 0;
            const double lower = tilt + end.VerticalAngleDeg / 2;
            const double upper = tilt - end.VerticalAngleDeg / 2;
            end.FeetInView = inViewRange(cameraHeight, lower, upper);
            end.HeadInView = inViewRange(cameraHeight - objectHeight, lower, upper);
        }
        for (int l = 0; l < DoriLevelCount; ++l) {
            const double L = DoriPixelsPerMeter[l];
            DoriReach& reach = end.Dori[l];
            reach.SlantM = f * W / (w * L);
            reach.FocalMm = L * w * S / W;
            if (!mounting)
                reach.DistanceM = reach.SlantM;
            else if (reach.SlantM >= drop)
                reach.DistanceM = std::sqrt(reach.SlantM * reach.SlantM - rise * rise);
            if (personInView) {
                reach.FeetInView = cutTo(end.FeetInView, reach.DistanceM);
                reach.HeadInView = cutTo(end.HeadInView, reach.DistanceM);
            }
        }
    }
    return view;
}

std::string_view ProblemText(ViewProblem problem)
{
    switch (problem) {
    case ViewProblem::None:
        return {};
    case ViewProblem::NoSensor:
        return "neither a chip size nor a sensor width is given";
    case ViewProblem::SensorSize:
        return "a sensor's width and height must be greater than 0";
    case ViewProblem::Pixels:
        return "a resolution's width and height lie between 16 and 20000 pixels";
    case ViewProblem::Focal:
        return "a focal length must be greater than 0";
    case ViewProblem::Inputs:
        return "exactly two of the lens, the distance and the scene width must be given";
    case ViewProblem::Distance:
        return "the distance must be greater than 0 (or 0, right under a mounted camera)";
    case ViewProblem::SceneWidth:
        return "the scene width must be greater than 0";
    case ViewProblem::Heights:
        return "the camera's and the object's heights must be 0 or more";
    case ViewProblem::Tilt:
        return "the tilt lies between -90 and 180 degrees";
    case ViewProblem::ObjectAtCamera:
        return "the object is where the camera is";
    case ViewProblem::TooClose:
        return "the distance this focal length gives is shorter than the height between camera and object";
    case ViewProblem::OutOfRange:
        return "the result is out of range";
    }
    return "unknown problem";
}

} // namespace lens
