/*
 * Implements SiteCoverage by turning each camera's convex region into fixed-point Clipper
 * polygons, cutting away every nearby wall's shadow, and uniting the results level by level. Every
 * result is computed lazily and cached in Data behind a fresh flag: a camera's clipped paths per
 * level, the per-level unions, the best-level bands and each kept zone's shares. Setters only
 * clear flags. SetCamera clears one camera's levels and only the zones whose bounds meet its old
 * or new reach, while SetWalls and SetCameras clear everything. Getters rebuild in dependency
 * order: bands and zone shares call Union, which calls CameraPaths.
 */
#include "planner/site/SiteCoverage.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>

namespace planner {

namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double Pi = 3.14159265358979323846;
// Fixed point: 0.1 mm. Coordinates beyond a thousand kilometres are no
// site's and are held there.
constexpr double UnitsPerMetre = 1e4;
constexpr double FarthestM = 1e6;
// The circle's polygon strays from it by at most this.
constexpr double CircleToleranceM = 0.0005;

ClipperLib::cInt toUnits(double metres)
{
    // Example: 12.34567 m becomes 123457 units, while a coordinate 5000 km out is first held at
    // 1000 km, giving 1e10 units.
    return ClipperLib::cInt(std::llround(std::clamp(metres, -FarthestM, FarthestM) * UnitsPerMetre));
}

// A closed path, turning the way that counts as filled.
Path toPath(const std::vector<SitePoint>& polygon)
{
    Path path;
    path.reserve(polygon.size());
    for (const SitePoint& p : polygon) {
        // One non-finite corner empties the whole path, so the polygon adds no area to any union
        // or clip.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return {};
        path.push_back({toUnits(p.X), toUnits(p.Y)});
    }
    // Orientation is true for a non-negative area. Reversing the others gives every path the same
    // turning, which the nonzero fills below need so that overlapping polygons add up instead of
    // cancelling.
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

SiteRegion toRegion(const Paths& paths)
{
    SiteRegion region;
    region.reserve(paths.size());
    for (const Path& path : paths) {
        SiteRing ring;
        ring.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            ring.push_back({double(p.X) / UnitsPerMetre, double(p.Y) / UnitsPerMetre});
        region.push_back(std::move(ring));
    }
    return region;
}

// Clipper's holes turn opposite to their outer rings, so summing signed areas subtracts them.
// Dividing by 1e8 turns square units into square metres.
double areaM2(const Paths& paths)
{
    double units = 0;
    for (const Path& path : paths)
        units += ClipperLib::Area(path);
    return units / (UnitsPerMetre * UnitsPerMetre);
}

// A default Box is empty, with its minimums at +inf, so it meets no box, not even another empty
// one.
struct Box {
    double MinX = HUGE_VAL, MinY = HUGE_VAL, MaxX = -HUGE_VAL, MaxY = -HUGE_VAL;
    void Add(SitePoint p)
    {
        MinX = std::min(MinX, p.X);
        MinY = std::min(MinY, p.Y);
        MaxX = std::max(MaxX, p.X);
        MaxY = std::max(MaxY, p.Y);
    }
    bool Meets(const Box& o) const { return MinX <= o.MaxX && o.MinX <= MaxX && MinY <= o.MaxY && o.MinY <= MaxY; }
};

// The plan behind a wall as seen from the mast, out to beyond the farthest
// point the camera could see (far): the wall, the rays through its ends,
// and an arc of chords no more than 45 degrees apart, whose nearest points
// still lie beyond far.
Path shadow(SitePoint c, const SiteWall& wall, double far)
{
    const SitePoint a = wall.From;
    const SitePoint b = wall.To;
    const double ax = a.X - c.X, ay = a.Y - c.Y, bx = b.X - c.X, by = b.Y - c.Y;
    // turn is the cross product of the vectors from the mast to the wall's ends, and scale makes
    // the collinearity test relative. A zero or NaN scale, as when an end lies on the mast, also
    // gives no shadow.
    const double turn = ax * by - ay * bx;
    const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
    // A wall seen edge on (its line through the mast) hides a line: nothing.
    if (!(scale > 0) || std::abs(turn) <= 1e-12 * scale)
        return {};
    const double fromAngle = std::atan2(by, bx);
    // sweep is the signed angle from b's ray to a's, folded into [-pi, pi] so that the arc goes
    // round behind the wall rather than round the far side of the mast.
    double sweep = std::atan2(ay, ax) - fromAngle;
    while (sweep > Pi)
        sweep -= 2 * Pi;
    while (sweep < -Pi)
        sweep += 2 * Pi;
    // Example: a wall spanning 100 degrees gives ceil(100/45) = 3 chords, which is four arc
    // points.
    const int steps = std::max(1, int(std::ceil(std::abs(sweep) / (Pi / 4))));
    // Example: ends 3 m and 5 m away with far = 20 give a radius of 2*(20+5)+1 = 51 m. A 45-degree
    // chord's midpoint then lies 51*cos(22.5 deg), about 47 m, from the mast, which is beyond far.
    const double radius = 2 * (far + std::max(std::hypot(ax, ay), std::hypot(bx, by))) + 1;
    // The ring runs a, b, out along b's ray, round the arc, and back along a's ray to close at a.
    std::vector<SitePoint> polygon{a, b};
    for (int i = 0; i <= steps; ++i) {
        const double angle = fromAngle + sweep * i / steps;
        polygon.push_back({c.X + radius * std::cos(angle), c.Y + radius * std::sin(angle)});
    }
    return toPath(polygon);
}

} // namespace

struct SiteCoverage::Data {
    struct Camera {
        std::optional<SiteCamera> Sees;
        // Around what it could see at the lowest level (walls aside);
        // empty when it sees nothing.
        Box Reach;
        // Clipped holds the level's region less the wall shadows. Regions holds the same in
        // metres, filled on demand by CameraSees and cleared whenever Clipped is remade.
        std::array<bool, lens::DoriLevelCount> Fresh{};
        std::array<ClipperLib::Paths, lens::DoriLevelCount> Clipped;
        std::array<SiteRegion, lens::DoriLevelCount> Regions;
        // Versions only grows, so no two changes share a value. A slot that no change has reached
        // keeps 0.
        std::uint64_t Version = 0;
    };
    std::uint64_t Versions = 0; // the last one given
    std::vector<SiteWall> Walls;
    std::vector<Camera> Cameras;
    struct KeptZone {
        SiteZone Zone;
        Box Bounds;
        bool Fresh = false;
        ZoneCoverage Shares;
        SiteRegion Shortfall;
    };
    std::vector<KeptZone> Zones;
    std::array<bool, lens::DoriLevelCount> UnionFresh{};
    std::array<ClipperLib::Paths, lens::DoriLevelCount> Unions;
    std::array<SiteRegion, lens::DoriLevelCount> UnionRegions;
    std::array<bool, lens::DoriLevelCount> BandFresh{};
    std::array<SiteRegion, lens::DoriLevelCount> Bands;

    // Builds a camera's clipped paths at a level on first use: its convex region less the shadow
    // of each wall whose bounds meet the region's, with overlapping shadows merged by the nonzero
    // fill. The flag is set first, and an absent camera or empty region caches an empty result.
    const ClipperLib::Paths& CameraPaths(std::size_t index, int level)
    {
        Camera& camera = Cameras[index];
        if (camera.Fresh[std::size_t(level)])
            return camera.Clipped[std::size_t(level)];
        camera.Fresh[std::size_t(level)] = true;
        ClipperLib::Paths& result = camera.Clipped[std::size_t(level)];
        result.clear();
        camera.Regions[std::size_t(level)].clear();
        if (!camera.Sees)
            return result;
        const std::vector<SitePoint> region = CameraRegion(*camera.Sees, level, CircleToleranceM);
        if (region.empty())
            return result;
        Box box;
        for (const SitePoint& p : region)
            box.Add(p);
        // far bounds the distance from the mast to any point of the region, since each coordinate
        // differs by at most the largest axis gap m. Example: gaps of 30 and 40 give far =
        // 40*1.414, about 56.6, which is at least the true 50.
        const double far = std::max({std::abs(box.MinX - camera.Sees->Position.X),
                                     std::abs(box.MaxX - camera.Sees->Position.X),
                                     std::abs(box.MinY - camera.Sees->Position.Y),
                                     std::abs(box.MaxY - camera.Sees->Position.Y)})
            * std::sqrt(2.0);
        ClipperLib::Paths shadows;
        for (const SiteWall& wall : Walls) {
            Box wallBox;
            wallBox.Add(wall.From);
            wallBox.Add(wall.To);
            if (!wallBox.Meets(box))
                continue;
            Path s = shadow(camera.Sees->Position, wall, far);
            if (!s.empty())
                shadows.push_back(std::move(s));
        }
        const Path seen = toPath(region);
        // With no shadows the region is kept as it is and the clip is skipped.
        if (shadows.empty()) {
            result.push_back(seen);
            return result;
        }
        ClipperLib::Clipper clipper;
        clipper.AddPath(seen, ClipperLib::ptSubject, true);
        clipper.AddPaths(shadows, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        return result;
    }

    // Unites every camera's clipped paths at the level. UnionRegions is cleared so that Reached
    // converts the new union again.
    const ClipperLib::Paths& Union(int level)
    {
        if (UnionFresh[std::size_t(level)])
            return Unions[std::size_t(level)];
        UnionFresh[std::size_t(level)] = true;
        UnionRegions[std::size_t(level)].clear();
        ClipperLib::Clipper clipper;
        for (std::size_t i = 0; i < Cameras.size(); ++i)
            clipper.AddPaths(CameraPaths(i, level), ClipperLib::ptSubject, true);
        Unions[std::size_t(level)].clear();
        clipper.Execute(ClipperLib::ctUnion, Unions[std::size_t(level)], ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        return Unions[std::size_t(level)];
    }

    // Bounds of the camera's unclipped region at doriDetect, used to decide which zones a camera
    // can touch. An absent camera gives the empty box, which meets nothing.
    static Box reachOf(const std::optional<SiteCamera>& camera)
    {
        Box box;
        if (camera) {
            for (const SitePoint& p : CameraRegion(*camera, lens::doriDetect, CircleToleranceM))
                box.Add(p);
        }
        return box;
    }

    // A camera's view changed: what it saw before and what it sees now.
    void Changed(std::size_t index)
    {
        Camera& camera = Cameras[index];
        const Box before = camera.Reach;
        camera.Reach = reachOf(camera.Sees);
        // Other cameras' clipped paths stay cached. Only this camera's levels and the unions and
        // bands built from it are cleared.
        camera.Fresh = {};
        camera.Version = ++Versions;
        UnionFresh = {};
        BandFresh = {};
        for (KeptZone& zone : Zones) {
            // Both the old and the new reach are tested, so a zone the camera has just left is
            // also made again.
            if (zone.Bounds.Meets(before) || zone.Bounds.Meets(camera.Reach))
                zone.Fresh = false;
        }
    }

    void AllChanged()
    {
        for (Camera& camera : Cameras) {
            camera.Reach = reachOf(camera.Sees);
            camera.Fresh = {};
            camera.Version = ++Versions;
        }
        UnionFresh = {};
        BandFresh = {};
        for (KeptZone& zone : Zones)
            zone.Fresh = false;
    }

    // Computes a zone's area and per-level shares from scratch. When shortfall is given, it also
    // computes the part of the zone outside the coverage at the zone's own level.
    ZoneCoverage Shares(const SiteZone& zone, SiteRegion* shortfall = nullptr)
    {
        ZoneCoverage result;
        ClipperLib::Paths outline;
        // SimplifyPolygon splits a self-crossing outline into simple rings under the nonzero fill,
        // so its area and clips are well defined.
        ClipperLib::SimplifyPolygon(toPath(zone.Polygon), outline, ClipperLib::pftNonZero);
        result.AreaM2 = areaM2(outline);
        if (shortfall)
            *shortfall = toRegion(outline);
        // A zone of zero area, or one with a degenerate or non-finite outline, returns with every
        // share at 0 and Met false.
        if (!(result.AreaM2 > 0))
            return result;
        Box bounds;
        for (const SitePoint& p : zone.Polygon)
            bounds.Add(p);
        // Only the cameras that could see into it; the subject's own fill
        // unites them.
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            ClipperLib::Clipper clipper;
            bool any = false;
            for (std::size_t i = 0; i < Cameras.size(); ++i) {
                if (!Cameras[i].Reach.Meets(bounds))
                    continue;
                const ClipperLib::Paths& sees = CameraPaths(i, level);
                if (!sees.empty()) {
                    clipper.AddPaths(sees, ClipperLib::ptSubject, true);
                    any = true;
                }
            }
            if (!any)
                continue;
            clipper.AddPaths(outline, ClipperLib::ptClip, true);
            ClipperLib::Paths inside;
            clipper.Execute(ClipperLib::ctIntersection, inside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // Example: 150 m² covered of a 200 m² zone gives 75. The clamp keeps rounding within 0
            // to 100.
            result.Percent[std::size_t(level)] = std::clamp(100 * areaM2(inside) / result.AreaM2, 0.0, 100.0);
            if (shortfall && level == zone.Level) {
                ClipperLib::Clipper rest;
                rest.AddPaths(outline, ClipperLib::ptSubject, true);
                rest.AddPaths(inside, ClipperLib::ptClip, true);
                ClipperLib::Paths missing;
                rest.Execute(ClipperLib::ctDifference, missing, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                *shortfall = toRegion(missing);
            }
        }
        // Less than a two-thousandth of the zone short: the circles'
        // polygons fall short of them by that much at most.
        result.Met = result.Percent[zone.Level] >= 99.95;
        return result;
    }
};

SiteCoverage::SiteCoverage() : d(std::make_unique<Data>()) { }

SiteCoverage::~SiteCoverage() = default;

void SiteCoverage::SetWalls(std::vector<SiteWall> walls)
{
    d->Walls = std::move(walls);
    d->AllChanged();
}

void SiteCoverage::SetCameras(std::vector<std::optional<SiteCamera>> cameras)
{
    // Every slot is rebuilt empty, then AllChanged gives each one its reach and a new version.
    d->Cameras.clear();
    d->Cameras.resize(cameras.size());
    for (std::size_t i = 0; i < cameras.size(); ++i)
        d->Cameras[i].Sees = std::move(cameras[i]);
    d->AllChanged();
}

void SiteCoverage::SetCamera(std::size_t index, std::optional<SiteCamera> camera)
{
    // Setting past the end grows the list. The slots in between are absent cameras whose version
    // stays 0.
    if (index >= d->Cameras.size())
        d->Cameras.resize(index + 1);
    d->Cameras[index].Sees = std::move(camera);
    d->Changed(index);
}

std::size_t SiteCoverage::CameraCount() const
{
    return d->Cameras.size();
}

std::uint64_t SiteCoverage::CameraVersion(std::size_t index) const
{
    return index < d->Cameras.size() ? d->Cameras[index].Version : 0;
}

const SiteRegion& SiteCoverage::CameraSees(std::size_t index, int level)
{
    // Out-of-range requests get a shared empty region.
    static const SiteRegion none;
    if (index >= d->Cameras.size() || level < 0 || level >= lens::DoriLevelCount)
        return none;
    const ClipperLib::Paths& paths = d->CameraPaths(index, level);
    SiteRegion& region = d->Cameras[index].Regions[std::size_t(level)];
    // Regions is cleared whenever the paths are remade, so an empty cache beside non-empty paths
    // means the paths must be converted again.
    if (region.empty() && !paths.empty())
        region = toRegion(paths);
    return region;
}

const SiteRegion& SiteCoverage::Reached(int level)
{
    static const SiteRegion none;
    if (level < 0 || level >= lens::DoriLevelCount)
        return none;
    const ClipperLib::Paths& paths = d->Union(level);
    SiteRegion& region = d->UnionRegions[std::size_t(level)];
    if (region.empty() && !paths.empty())
        region = toRegion(paths);
    return region;
}

void SiteCoverage::SetZones(std::vector<SiteZone> zones)
{
    d->Zones.clear();
    for (SiteZone& zone : zones) {
        // A kept zone starts stale and is computed on its first Shares call. Its bounds are taken
        // here once.
        Data::KeptZone kept;
        for (const SitePoint& p : zone.Polygon)
            kept.Bounds.Add(p);
        kept.Zone = std::move(zone);
        d->Zones.push_back(std::move(kept));
    }
}

const ZoneCoverage& SiteCoverage::Shares(std::size_t zone)
{
    static const ZoneCoverage none;
    if (zone >= d->Zones.size())
        return none;
    Data::KeptZone& kept = d->Zones[zone];
    if (!kept.Fresh) {
        kept.Shares = d->Shares(kept.Zone, &kept.Shortfall);
        kept.Fresh = true;
    }
    return kept.Shares;
}

std::size_t SiteCoverage::ZoneCount() const
{
    return d->Zones.size();
}

const SiteRegion& SiteCoverage::Shortfall(std::size_t zone)
{
    static const SiteRegion none;
    if (zone >= d->Zones.size())
        return none;
    // Called for its effect: it refreshes the shortfall along with the shares.
    Shares(zone);
    return d->Zones[zone].Shortfall;
}

const SiteRegion& SiteCoverage::BestLevel(int level)
{
    static const SiteRegion none;
    if (level < 0 || level >= lens::DoriLevelCount)
        return none;
    SiteRegion& band = d->Bands[std::size_t(level)];
    if (!d->BandFresh[std::size_t(level)]) {
        d->BandFresh[std::size_t(level)] = true;
        // The highest level has no better one above it, so its band is all of Reached.
        if (level + 1 == lens::DoriLevelCount) {
            band = Reached(level);
        } else {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(d->Union(level), ClipperLib::ptSubject, true);
            clipper.AddPaths(d->Union(level + 1), ClipperLib::ptClip, true);
            ClipperLib::Paths rest;
            clipper.Execute(ClipperLib::ctDifference, rest, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            band = toRegion(rest);
        }
    }
    return band;
}

// Not kept: the zone is computed afresh on each call, without a shortfall.
ZoneCoverage SiteCoverage::Zone(const SiteZone& zone)
{
    return d->Shares(zone);
}

namespace {

// Shoelace formula, positive for a counter-clockwise ring with x right and y up. Example: the unit
// square (0,0),(1,0),(1,1),(0,1) sums to 2, so its area is 1. An empty ring gives 0.
double signedArea(const std::vector<SitePoint>& polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const SitePoint& p = polygon[i];
        const SitePoint& q = polygon[(i + 1) % polygon.size()];
        twice += p.X * q.Y - q.X * p.Y;
    }
    return twice / 2;
}

} // namespace

double SiteCoverage::Area(const std::vector<SitePoint>& polygon)
{
    return std::abs(signedArea(polygon));
}

double SiteCoverage::Area(const SiteRegion& region)
{
    // Signed areas are summed before taking the absolute value, so holes, which turn opposite to
    // their outer rings, subtract.
    double sum = 0;
    for (const SiteRing& ring : region)
        sum += signedArea(ring);
    return std::abs(sum);
}

} // namespace planner
