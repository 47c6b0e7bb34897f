#pragma once

// One camera of a plan: a name, what it is for, and the camera the lens
// library computes. A plan's camera always has a distance (the horizontal
// distance from its mast to the object) and either its lens (fixed or zoom)
// or the scene width wanted there; a camera without a mounting hangs at no
// height (then it has no slant distance, tilt, blind zone or far edge).
// Lengths in metres, as everywhere below the window.

#include "lens/CameraGeometry.h"
#include "planner/site/SitePlan.h"

#include <QJsonObject>
#include <QString>

namespace planner {

struct PlanCamera {
    QString Name;
    QString Purpose; // free text: "gate", "face at the door"
    lens::CameraSpec Spec;
    // Where it stands on the site plan; absent: not on it.
    std::optional<CameraPlace> Place;
    // Members of a project file this version does not know, kept as they
    // were so that saving again loses nothing another program put there.
    QJsonObject Extra;
};

// The same camera, down to the last bit of every number.
bool SameCamera(const PlanCamera& a, const PlanCamera& b);

// A camera to start from: 1/2.8" at 1920x1080 with a 4 mm lens, hung at 3 m
// and aimed at a head 10 m away.
PlanCamera NewCamera(const QString& name);

// What a plan's camera may hold, the ranges of camera lists and the command
// line: a chip size or a sensor of 0.1 to 100 mm, 16 to 20000 pixels across
// and down, a distance of 1 to 999 m (0 to 999 m with a mounting: an object
// right below the camera), either a lens (focal lengths greater
// than 0) or a scene width of 1 to 100 m, and with a mounting heights of 0
// to 999 m and a tilt of -90 to 180 degrees. Empty when it holds, else what
// is wrong. Whether the geometry can compute the camera is another question
// (lens::Evaluate).
QString CheckCamera(const PlanCamera& camera);

// The sensor as the table shows it: the chip size with its inch sign
// ("1/2.7\""), or a datasheet's sensor ("5.6x3.1 mm", "5.6 mm" without a
// height).
// Empty for a camera whose sensor is still to be chosen.
QString SensorText(const lens::SensorSpec& sensor, const QLocale& locale = QLocale());
// Whether a chip size or a sensor width is given.
bool HasSensor(const lens::SensorSpec& sensor);
// Reads either form (the inch sign and "mm" optional; a bare number is a
// sensor width in mm).
std::optional<lens::SensorSpec> ParseSensor(const QString& text, QString* why = nullptr,
                                            const QLocale& locale = QLocale());

// "4" or "2.8-12", the ends in the order given.
QString LensText(const lens::LensSpec& lens, const QLocale& locale = QLocale());
std::optional<lens::LensSpec> ParseLens(const QString& text, QString* why = nullptr, const QLocale& locale = QLocale());

// The next name of a series that is not taken: "Camera 3" after "Camera 2",
// "Gate 2" after "Gate"; the first number above the others of the series.
QString NextName(const QString& base, const QStringList& taken);

} // namespace planner
