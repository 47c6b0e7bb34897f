#pragma once

// What the cameras of a site see, level by level, with the walls cut out,
// and how much of each zone reaches each level.
//
// A camera's region at a level (CameraRegion) loses the shadow of every
// wall: the part of the plan behind the wall as seen from the mast. The
// regions of all cameras, united, are where the level or a better one is
// reached. Areas are those of these polygons, in fixed point of 0.1 mm: a
// density's circle is a polygon straying from it by at most 0.5 mm, so a
// share of a zone is exact to far better than a tenth of a percentage point
// for any zone wider than a few decimetres.
//
// Cameras may change one at a time (a camera dragged): the others' regions
// are kept, and only the unions are made again.

#include "planner/site/SiteCamera.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace planner {

// One ring of a region: its outer rings run one way round, its holes the
// other, so that a painter's winding fill draws the region.
using SiteRing = std::vector<SitePoint>;
using SiteRegion = std::vector<SiteRing>;

struct ZoneCoverage {
    double AreaM2 = 0;
    // The share of the zone's area, in percent, where at least each level
    // is reached.
    std::array<double, lens::DoriLevelCount> Percent{};
    // Whether all of it reaches the zone's own level (to the accuracy
    // above).
    bool Met = false;
};

class SiteCoverage {
public:
    SiteCoverage();
    ~SiteCoverage();
    SiteCoverage(const SiteCoverage&) = delete;
    SiteCoverage& operator=(const SiteCoverage&) = delete;

    void SetWalls(std::vector<SiteWall> walls);
    // Absent cameras (not placed, or not computable) see nothing.
    void SetCameras(std::vector<std::optional<SiteCamera>> cameras);
    void SetCamera(std::size_t index, std::optional<SiteCamera> camera);
    std::size_t CameraCount() const;
    // A number that changes whenever what the camera sees may have changed
    // (the camera, or any wall), and only then: what was drawn of it holds
    // while it stays.
    std::uint64_t CameraVersion(std::size_t index) const;

    // The zones whose shares are kept (Shares), made again only when a
    // camera that sees into them, or a wall, changes.
    void SetZones(std::vector<SiteZone> zones);
    const ZoneCoverage& Shares(std::size_t zone);
    std::size_t ZoneCount() const;
    // The parts of a kept zone that fall short of its own level.
    const SiteRegion& Shortfall(std::size_t zone);

    // What one camera sees at a level or better, walls cut out. Painting
    // every camera's regions level by level, the lowest first, shows the
    // best level reached at every point.
    const SiteRegion& CameraSees(std::size_t index, int level);
    // Where some camera reaches the level or a better one, as one region.
    const SiteRegion& Reached(int level);
    // Where the level is the best reached: Reached(level) less
    // Reached(level + 1). Painted each in its colour, the coverage overlay.
    const SiteRegion& BestLevel(int level);
    // Any zone's area and shares.
    ZoneCoverage Zone(const SiteZone& zone);

    // A polygon's area, either way round.
    static double Area(const std::vector<SitePoint>& polygon);
    // A region's area: its outer rings less its holes.
    static double Area(const SiteRegion& region);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace planner
