#pragma once

// A placed camera as the site plan sees it, and what it sees of a person
// standing at a point of the plan.
//
// The camera hangs at C = (x, y, Hc), Hc being its mounting height; one
// without a mounting hangs at the object's height and looks level. Its tilt
// t below the horizontal is the given one or, as the geometry library has
// it, aimed at its object: atan2(Hc - Ho, D). With the azimuth a its axes
// are forward F = (sin a cos t, cos a cos t, -sin t), right R = (cos a,
// -sin a, 0) and up U = R x F = (sin a sin t, cos a sin t, cos t).
//
// A person standing at the plan point P is the point T = (Px, Py, Ho). With
// v = T - C and z = v.F, T is in view when z > 0, |v.R| <= z w / 2f and
// |v.U| <= z h / 2f (w, h the sensor's width and height, f the focal length
// set). Its density is f W / (w |v|) px/m (W pixels across), and its level
// the highest DORI level that density reaches. It is hidden when a wall
// crosses the plan segment from (Cx, Cy) to P.
//
// Since the head's height is fixed, every condition of being in view is a
// half-plane of the plan, and a level's density is a disc around the mast:
// what a camera sees at a level is a convex polygon (CameraRegion), which
// the walls then cut (SiteCoverage).

#include "planner/site/SitePlan.h"

#include <QString>

#include <optional>
#include <vector>

namespace planner {

struct SiteCamera {
    SitePoint Position;
    double AzimuthDeg = 0;
    double TiltDeg = 0; // below the horizontal
    double MountHeightM = lens::DefaultObjectHeightM; // Hc
    double ObjectHeightM = lens::DefaultObjectHeightM; // Ho
    double SensorWidthMm = 0; // w
    double SensorHeightMm = 0; // h
    double FocalMm = 0; // f
    int HorizontalPixels = 0; // W
};

// The camera of a table row placed on the plan: the focal length it is set
// to (a zoom's short end when not set; kept within its range), the one its
// row computes when given by scene width. Absent, with the reason in *why,
// when the geometry cannot compute the row.
std::optional<SiteCamera> MakeSiteCamera(const lens::CameraSpec& spec, const CameraPlace& place,
                                         QString* why = nullptr);

// The focal length a place gives a camera of this lens: within a zoom's
// range, its short end when not set; a fixed lens its own.
double FocalSet(const lens::LensSpec& lens, std::optional<double> focalMm);

// What the camera sees of a person standing at a point, by the definitions
// above; walls aside.
struct PersonSight {
    bool InView = false;
    double PixelsPerMeter = 0;
    int Level = -1; // the highest DORI level reached, -1 for none
};
PersonSight LookAt(const SiteCamera& camera, SitePoint point);

// Whether a wall crosses the plan segment from the camera to the point.
bool Hidden(const SiteCamera& camera, SitePoint point, const std::vector<SiteWall>& walls);

// The best level any camera reaches at a point, in view and not hidden;
// -1 for none.
int BestLevelAt(const std::vector<SiteCamera>& cameras, const std::vector<SiteWall>& walls, SitePoint point);

// The horizontal distance from the mast within which a level's density is
// reached; absent when it is reached nowhere.
std::optional<double> LevelRadius(const SiteCamera& camera, int level);

// Where the camera sees a person at a level or better, walls aside: a
// convex polygon of the plan (empty when nowhere). The density's circle is
// drawn as a polygon whose edges stray from it by at most toleranceM.
std::vector<SitePoint> CameraRegion(const SiteCamera& camera, int level, double toleranceM = 0.0005);

// The ground before the camera that its picture misses: between the mast
// and where a standing person's head first comes into view, as wide as the
// picture there. Empty when the picture reaches the mast (or never the
// ground in front of it).
std::vector<SitePoint> BlindZone(const SiteCamera& camera);

} // namespace planner
