#pragma once

// The site plan's own things, in metres on the plan: x to the east, y to
// the north. A wall is a segment standing from the ground up, as high as
// anything a camera sees; a polyline wall is kept as its segments. A zone is
// a simple polygon, its vertices in order either way round, with the DORI
// level that all of it needs.

#include "lens/CameraGeometry.h"

#include <QString>

#include <vector>

namespace planner {

struct SitePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const SitePoint&, const SitePoint&) = default;
};

struct SiteWall {
    SitePoint From;
    SitePoint To;
    friend bool operator==(const SiteWall&, const SiteWall&) = default;
};

struct SiteZone {
    QString Name;
    lens::TDoriLevel Level = lens::doriDetect;
    std::vector<SitePoint> Polygon;
    friend bool operator==(const SiteZone&, const SiteZone&) = default;
};

// Where a camera of the table stands on the plan. The azimuth is the
// direction of its optical axis, clockwise from north (0 is +y, 90 is +x);
// the focal length is the one a zoom lens is set to (absent: its short end).
struct CameraPlace {
    SitePoint Position;
    double AzimuthDeg = 0;
    std::optional<double> FocalMm;
    friend bool operator==(const CameraPlace&, const CameraPlace&) = default;
};

} // namespace planner
