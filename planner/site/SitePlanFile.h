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
inline constexpr double MaxAzimuthDeg = 360; // either way
inline constexpr double MaxPlaceFocalMm = 10000;
// A drawing the project keeps inside itself: at most this many bytes, so
// that in Base64 (4 characters for 3 bytes) it leaves the project file room
// for its cameras within its own limit (32 MiB).
inline constexpr qint64 MaxEmbeddedDrawingBytes = 20LL * 1024 * 1024;

// Empty when the value is a sound "site_plan" (plan then holds it), else
// what is wrong; plan is untouched then.
QString ReadSitePlan(const QJsonValue& value, SitePlan& plan);
// The same for a camera's "place"; null or absent gives no place.
QString ReadCameraPlace(const QJsonValue& value, std::optional<CameraPlace>& place);

// Whether a background's path stays inside the project's folder: relative,
// and never climbing out of it.
bool IsInsideProjectFolder(const QString& relativePath);

// The bytes of a drawing for the project to keep, read as every file opened
// by name is (shell::ReadRegularFile): Unreadable with the reason, naming
// the file, in *error, or TooLarge beyond MaxEmbeddedDrawingBytes.
enum class DrawingToKeep {
    Read,
    Unreadable,
    TooLarge
};
DrawingToKeep ReadDrawingToKeep(const QString& path, QByteArray& bytes, QString* error = nullptr);

// A project saved from fromProject to toProject in another folder: a
// drawing kept by its path is then found from the new folder. Its path is
// made relative to the new folder when the file lies inside it; otherwise
// its bytes go into the project. A file that cannot be read any more keeps
// its path (nothing is lost that was still there). False, with the reason
// naming the file, when the drawing is too large to keep in the project:
// the project would then lose it.
bool MoveBackgroundWithProject(const QString& fromProject, const QString& toProject, SiteBackground& background,
                               QString* error = nullptr);

// The JSON text of each, as the project file writes them.
QByteArray SitePlanJson(const SitePlan& plan);
QByteArray CameraPlaceJson(const CameraPlace& place);

} // namespace planner
