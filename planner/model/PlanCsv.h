#pragma once

// Camera plans to and from camera lists, the CSV files of "focimo --batch"
// (lens/BatchCalculator.h): a plan reads every list the batch reads, with
// the batch's own reading and messages, and writes its cameras as a list
// that the batch computes to the plan's own numbers and the plan reads back
// unchanged.
//
// A list that is read: "name" and "purpose" columns, where the header has
// them, give the cameras their names and purposes; a camera without a name
// is named as the next "Camera <n>". A row without a distance (a focal
// length and a scene width) takes the distance they give, as the plan
// keeps a distance for every camera; with a zoom lens that distance differs
// at each end, and the row is refused. Rows the batch refuses, and rows
// whose camera a plan cannot hold (CheckCamera), are reported with their
// line (and column, where there is one); the others are read.
//
// A list that is written has the columns name, purpose, chip,
// sensor_width, sensor_height, resolution, focal, distance, width, height,
// object_height, tilt, x, y, azimuth and focal_set: every input of every
// camera, each row filling two of focal (a zoom as "2.8-12"), distance and
// width, and a camera on the site plan its place (x and y in metres east
// and north, the azimuth clockwise from north, the focal length a zoom is
// set to). A list read takes those four columns where it has them: x, y
// and azimuth together or none, focal_set only with them. Numbers are
// written to the last digit that tells the double, so that nothing is
// rounded on the way. The results, ExportResults, are the batch's own
// output for that list: the inputs, then a row per lens end with the
// batch's result columns.
//
// Lengths are metres in lists, whatever unit the plan shows.

#include "planner/model/PlanCamera.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace planner {

struct CameraListImport {
    std::vector<PlanCamera> Cameras; // the rows that were read
    QStringList Errors; // "<file>:<line>: ...", the first MaxListedErrors
    std::int64_t ErrorCount = 0; // all of them
    std::int64_t Rows = 0; // camera rows in the list
    bool Unusable = false; // the header (or the file) did not allow reading any row
};
inline constexpr int MaxListedErrors = 100;
// Camera lists are read whole: at most this big.
inline constexpr qint64 MaxCameraListBytes = 64 * 1024 * 1024;

// Reads the text of a list called fileName. takenNames are the plan's
// names, which new names follow.
CameraListImport ImportCameraList(QByteArrayView bytes, const QString& fileName, const QStringList& takenNames = {});
// The same from a file; false, with the reason in *error, when the file
// cannot be read at all (a folder, too big, no rights).
bool ReadCameraListFile(const QString& path, CameraListImport& result, const QStringList& takenNames = {},
                        QString* error = nullptr);

// A list of the cameras, separated by commas (decimal dots) or semicolons
// (decimal commas, as spreadsheets of those countries write them).
QByteArray ExportCameraList(const std::vector<PlanCamera>& cameras, char separator = ',');
// The batch's results for that list. A camera the batch refuses (a scene
// width or distance computed outside the calculator window's ranges) is
// left out and named in *errors.
QByteArray ExportResults(const std::vector<PlanCamera>& cameras, char separator = ',', QStringList* errors = nullptr);

// Writes a list or results through shell::ReplaceFile.
bool WriteCsvFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace planner
