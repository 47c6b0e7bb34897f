#include "planner/site/SiteCamera.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace planner {

namespace {

constexpr double Pi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * Pi / 180;
}

// The camera's frame in plan terms: for a point P, with du the distance
// along the axis's direction on the ground and ds the distance to its
// right, z = du cos t - dz sin t, v.R = ds and v.U = du sin t + dz cos t,
// where dz = Ho - Hc.
struct Frame {
    double SinA, CosA, SinT, CosT, Dz, Kx, Ky;
};

Frame frameOf(const SiteCamera& c)
{
    const double a = radians(c.AzimuthDeg);
    const double t = radians(c.TiltDeg);
    return {std::sin(a),
            std::cos(a),
            std::sin(t),
            std::cos(t),
            c.ObjectHeightM - c.MountHeightM,
            c.SensorWidthMm / (2 * c.FocalMm),
            c.SensorHeightMm / (2 * c.FocalMm)};
}

// A half-plane A du + B ds + C <= 0 of the camera's ground frame.
struct HalfPlane {
    double A, B, C;
};

// Clips a convex polygon (in du, ds) to a half-plane.
std::vector<SitePoint> clip(const std::vector<SitePoint>& polygon, const HalfPlane& h)
{
    std::vector<SitePoint> out;
    if (polygon.empty())
        return out;
    out.reserve(polygon.size() + 1);
    const auto side = [&](const SitePoint& p) { return h.A * p.X + h.B * p.Y + h.C; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const SitePoint& p = polygon[i];
        const SitePoint& q = polygon[(i + 1) % polygon.size()];
        const double sp = side(p);
        const double sq = side(q);
        if (sp <= 0)
            out.push_back(p);
        if ((sp < 0 && sq > 0) || (sp > 0 && sq < 0)) {
            const double k = sp / (sp - sq);
            out.push_back({p.X + k * (q.X - p.X), p.Y + k * (q.Y - p.Y)});
        }
    }
    return out.size() >= 3 ? out : std::vector<SitePoint>{};
}

double cross(SitePoint o, SitePoint a, SitePoint b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Whether the segments pq and ab cross (touching counts).
bool crosses(SitePoint p, SitePoint q, SitePoint a, SitePoint b)
{
    const double d1 = cross(a, b, p);
    const double d2 = cross(a, b, q);
    const double d3 = cross(p, q, a);
    const double d4 = cross(p, q, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    const auto onSegment = [](SitePoint s, SitePoint e, SitePoint x) {
        return std::min(s.X, e.X) <= x.X && x.X <= std::max(s.X, e.X) && std::min(s.Y, e.Y) <= x.Y
            && x.Y <= std::max(s.Y, e.Y);
    };
    return (d1 == 0 && onSegment(a, b, p)) || (d2 == 0 && onSegment(a, b, q)) || (d3 == 0 && onSegment(p, q, a))
        || (d4 == 0 && onSegment(p, q, b));
}

} // namespace

double FocalSet(const lens::LensSpec& lens, std::optional<double> focalMm)
{
    const double shortEnd = std::min(lens.MinMm, lens.MaxMm);
    const double longEnd = std::max(lens.MinMm, lens.MaxMm);
    if (!focalMm || !std::isfinite(*focalMm))
        return shortEnd;
    return std::clamp(*focalMm, shortEnd, longEnd);
}

std::optional<SiteCamera> MakeSiteCamera(const lens::CameraSpec& spec, const CameraPlace& place, QString* why)
{
    lens::CameraSpec set = spec;
    if (set.Lens) {
        const double f = FocalSet(*set.Lens, place.FocalMm);
        set.Lens = lens::LensSpec{f, f};
    }
    const lens::CameraView view = lens::Evaluate(set);
    if (!view.Ok()) {
        if (why)
            *why = QString::fromUtf8(lens::ProblemText(view.Problem));
        return std::nullopt;
    }
    const lens::LensEnd& end = view.Ends[0];
    SiteCamera camera;
    camera.Position = place.Position;
    camera.AzimuthDeg = place.AzimuthDeg;
    camera.SensorWidthMm = view.SensorWidthMm;
    camera.SensorHeightMm = view.SensorHeightMm;
    camera.FocalMm = end.FocalMm;
    camera.HorizontalPixels = spec.Pixels.Width;
    if (spec.Mounting) {
        camera.MountHeightM = spec.Mounting->HeightM;
        camera.ObjectHeightM = spec.Mounting->ObjectHeightM;
        camera.TiltDeg = spec.Mounting->TiltDeg ?
            *spec.Mounting->TiltDeg :
            std::atan2(camera.MountHeightM - camera.ObjectHeightM, end.DistanceM) * 180 / Pi;
    }
    return camera;
}

PersonSight LookAt(const SiteCamera& camera, SitePoint point)
{
    const Frame f = frameOf(camera);
    const double dx = point.X - camera.Position.X;
    const double dy = point.Y - camera.Position.Y;
    const double du = dx * f.SinA + dy * f.CosA;
    const double ds = dx * f.CosA - dy * f.SinA;
    const double z = du * f.CosT - f.Dz * f.SinT;
    const double up = du * f.SinT + f.Dz * f.CosT;
    PersonSight sight;
    sight.InView = z > 0 && std::abs(ds) <= z * f.Kx && std::abs(up) <= z * f.Ky;
    const double distance = std::sqrt(dx * dx + dy * dy + f.Dz * f.Dz);
    sight.PixelsPerMeter = distance > 0 ? camera.FocalMm * camera.HorizontalPixels / (camera.SensorWidthMm * distance) :
                                          HUGE_VAL;
    if (sight.InView) {
        for (int level = lens::DoriLevelCount - 1; level >= 0; --level) {
            if (sight.PixelsPerMeter >= lens::DoriPixelsPerMeter[level]) {
                sight.Level = level;
                break;
            }
        }
    }
    return sight;
}

bool Hidden(const SiteCamera& camera, SitePoint point, const std::vector<SiteWall>& walls)
{
    return std::any_of(walls.begin(), walls.end(),
                       [&](const SiteWall& w) { return crosses(camera.Position, point, w.From, w.To); });
}

int BestLevelAt(const std::vector<SiteCamera>& cameras, const std::vector<SiteWall>& walls, SitePoint point)
{
    int best = -1;
    for (const SiteCamera& camera : cameras) {
        const PersonSight sight = LookAt(camera, point);
        if (sight.Level > best && !Hidden(camera, point, walls))
            best = sight.Level;
    }
    return best;
}

std::optional<double> LevelRadius(const SiteCamera& camera, int level)
{
    // f W / (w |v|) >= L  <=>  |v| <= f W / (w L); the ground distance is
    // what is left of that beside the height between head and camera.
    const double slant = camera.FocalMm * camera.HorizontalPixels
        / (camera.SensorWidthMm * lens::DoriPixelsPerMeter[std::clamp(level, 0, lens::DoriLevelCount - 1)]);
    const double dz = camera.ObjectHeightM - camera.MountHeightM;
    const double squared = slant * slant - dz * dz;
    if (!(squared > 0) || !std::isfinite(squared))
        return std::nullopt;
    return std::sqrt(squared);
}

std::vector<SitePoint> CameraRegion(const SiteCamera& camera, int level, double toleranceM)
{
    const std::optional<double> radius = LevelRadius(camera, level);
    if (!radius || !(camera.FocalMm > 0) || !(camera.SensorWidthMm > 0) || !(camera.SensorHeightMm > 0))
        return {};
    // The circle as a polygon with its corners on it: no edge strays from
    // it by more than the tolerance (its sagitta).
    const double r = *radius;
    const double ratio = std::clamp(1 - toleranceM / r, -1.0, 1.0);
    const int corners = std::clamp(int(std::ceil(Pi / std::max(std::acos(ratio), 1e-9))), 16, 8192);
    std::vector<SitePoint> polygon;
    polygon.reserve(std::size_t(corners));
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * Pi * i / corners;
        polygon.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    // In the ground frame (du, ds): the conditions of being in view.
    const Frame f = frameOf(camera);
    const HalfPlane conditions[] = {
        {-f.CosT, 0, f.Dz * f.SinT}, // z >= 0
        {-f.Kx * f.CosT, 1, f.Kx * f.Dz * f.SinT}, // ds <= kx z
        {-f.Kx * f.CosT, -1, f.Kx * f.Dz * f.SinT}, // -ds <= kx z
        {f.SinT - f.Ky * f.CosT, 0, f.Dz * f.CosT + f.Ky * f.Dz * f.SinT}, // up <= ky z
        {-f.SinT - f.Ky * f.CosT, 0, -f.Dz * f.CosT + f.Ky * f.Dz * f.SinT}, // -up <= ky z
    };
    for (const HalfPlane& h : conditions) {
        if (h.A == 0 && h.B == 0) {
            if (h.C > 0)
                return {};
            continue;
        }
        polygon = clip(polygon, h);
        if (polygon.empty())
            return {};
    }
    // Back to the plan: du along (sin a, cos a), ds along (cos a, -sin a).
    for (SitePoint& p : polygon)
        p = {camera.Position.X + p.X * f.SinA + p.Y * f.CosA, camera.Position.Y + p.X * f.CosA - p.Y * f.SinA};
    return polygon;
}

std::vector<SitePoint> BlindZone(const SiteCamera& camera)
{
    // The nearest ground distance in view: where the lower edge of the
    // picture passes the head, -up = ky z with du the unknown.
    const Frame f = frameOf(camera);
    const double slope = f.SinT + f.Ky * f.CosT;
    if (!(camera.FocalMm > 0) || !(slope > 1e-12))
        return {};
    const double near = (-f.Dz * f.CosT + f.Ky * f.Dz * f.SinT) / slope;
    const double z = near * f.CosT - f.Dz * f.SinT;
    if (!(near > 0) || !(z > 0) || !std::isfinite(near))
        return {};
    const double half = f.Kx * z;
    const auto plan = [&](double du, double ds) {
        return SitePoint{camera.Position.X + du * f.SinA + ds * f.CosA, camera.Position.Y + du * f.CosA - ds * f.SinA};
    };
    return {camera.Position, plan(near, -half), plan(near, half)};
}

} // namespace planner
