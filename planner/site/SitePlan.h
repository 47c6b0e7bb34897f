#pragma once

// The site plan's own things, in metres on the plan: x to the east, y to
// the north. A wall is a segment standing from the ground up, as high as
// anything a camera sees; a polyline wall is kept as its segments. A zone is
// a simple polygon, its vertices in order either way round, with the DORI
// level that all of it needs.

#include "lens/CameraGeometry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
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

// The drawing under the plan: a picture (PNG, JPEG), an SVG or a page of a
// PDF, by its path relative to the project file's folder or embedded in the
// project. Its own units (pixels, points) become metres by the scale; its
// top left corner lies at Offset on the plan, turned by RotationDeg
// (clockwise) around it, and it is drawn at Opacity.
struct SiteBackground {
    QString File; // relative, inside the project's folder; empty when embedded
    QByteArray Embedded; // the file's bytes
    int Page = 1; // of a PDF, from 1
    SitePoint Offset;
    double RotationDeg = 0;
    double Opacity = 1;
    friend bool operator==(const SiteBackground&, const SiteBackground&) = default;
};

// Two points of the drawing, in its own units, and how far apart they are
// on site.
struct SiteScale {
    SitePoint From;
    SitePoint To;
    double DistanceM = 0;
    // Metres per unit of the drawing.
    double MetresPerUnit() const;
    friend bool operator==(const SiteScale&, const SiteScale&) = default;
};

struct SitePlan {
    std::optional<SiteBackground> Background;
    std::optional<SiteScale> Scale;
    std::vector<SiteWall> Walls;
    std::vector<SiteZone> Zones;
    QJsonObject Extra; // members of the file this version does not know
    bool IsEmpty() const { return !Background && !Scale && Walls.empty() && Zones.empty() && Extra.isEmpty(); }
    friend bool operator==(const SitePlan&, const SitePlan&) = default;
};

} // namespace planner
