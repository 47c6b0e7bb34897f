#pragma once

// The site plan's members of the project file (docs/project-format.md):
// "place" of a camera and "site_plan" of the project. Reading checks every
// value and every count before it keeps anything, and says what is wrong
// by the member's path ("site_plan.zones[2].polygon[7]: must be two
// numbers"); the project file adds the file's name.

#include "planner/site/SitePlan.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace planner {

// What a file may hold: far more than any site, and little enough that a
// hostile file costs nothing before it is refused.
inline constexpr int MaxSiteWalls = 100000;
inline constexpr int MaxSiteZones = 10000;
inline constexpr int MaxZonePoints = 10000;
inline constexpr int MaxZoneNameLength = 200;
inline constexpr double MaxSiteCoordinateM = 1e6; // metres from the plan's origin
inline constexpr double MaxDrawingCoordinate = 1e9; // units of the drawing

// Empty when the value is a sound "site_plan" (plan then holds it), else
// what is wrong; plan is untouched then.
QString ReadSitePlan(const QJsonValue& value, SitePlan& plan);
// The same for a camera's "place"; null or absent gives no place.
QString ReadCameraPlace(const QJsonValue& value, std::optional<CameraPlace>& place);

// Whether a background's path stays inside the project's folder: relative,
// and never climbing out of it.
bool IsInsideProjectFolder(const QString& relativePath);

// The JSON text of each, as the project file writes them.
QByteArray SitePlanJson(const SitePlan& plan);
QByteArray CameraPlaceJson(const CameraPlace& place);

} // namespace planner
