/*
 * Reads camera lists into plan cameras and writes plan cameras back as lists or as batch results,
 * using the batch reader and runner for the parsing and the computing. ImportCameraList hands the
 * batch reader three callbacks: one picks the plan's own columns out of the header, one counts
 * errors and keeps the first ones, and one turns each accepted row into a PlanCamera. The export
 * side builds one list text in exportList. ExportCameraList returns that text as it is.
 * ExportResults runs it through the batch and uses the record start lines from exportList to name
 * cameras in the batch's errors. Files are read through shell::ReadRegularFile and written through
 * shell::ReplaceFile.
 */
#include "planner/model/PlanCsv.h"

#include "lens/BatchCalculator.h"
#include "lens/Csv.h"
#include "lens/LensText.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace planner {

namespace {

// The header of a written list, in field order: exportList fills fields[i] for ListColumns[i], so
// a column added here needs its field there.
const char* const ListColumns[] = {"name",  "purpose",  "chip",    "sensor_width", "sensor_height", "resolution",
                                   "focal", "distance", "width",   "height",       "object_height", "tilt",
                                   "x",     "y",        "azimuth", "focal_set"};

std::string lowerTrimmed(const std::string& text)
{
    // Only ASCII letters are lowered, so header names match whatever their case, with no
    // dependence on the locale.
    std::string out(lens::Trimmed(text));
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Every digit the double needs, with the list's decimal mark.
std::string number(double value, char separator)
{
    // std::to_chars in fixed form with no precision writes the shortest digits that read back to
    // the same double; even the largest double (309 digits before the point) fits in 400
    // characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // The semicolon list is the one with decimal commas; a dot is the only mark to_chars writes
    // for a fraction.
    if (separator == ';')
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string number(const std::optional<double>& value, char separator)
{
    // An absent value becomes an empty field, which the reader takes as not given.
    return value ? number(*value, separator) : std::string();
}

// Where a row puts its camera on the site plan: x, y and azimuth together
// (all empty: not on it), focal_set with them. Empty when it reads, else
// what is wrong.
std::string readPlace(const std::vector<std::string>& fields, const int (&columns)[4],
                      std::optional<CameraPlace>& place)
{
    // Index i of names, values and columns is the same column: 0 x, 1 y, 2 azimuth, 3 focal_set.
    const char* const names[] = {"x", "y", "azimuth", "focal_set"};
    std::optional<double> values[4];
    for (int i = 0; i < 4; ++i) {
        // A column the header lacks counts as empty in every row.
        if (columns[i] < 0)
            continue;
        std::string text(lens::Trimmed(fields[std::size_t(columns[i])]));
        if (text.empty())
            continue;
        // A list separated by semicolons writes decimal commas.
        std::replace(text.begin(), text.end(), ',', '.');
        std::string why;
        values[i] = lens::ParseNumber(text, why);
        if (!values[i])
            return std::string(names[i]) + ": " + why;
        // Ranges: x and y within ±1000000 m, azimuth within ±360 degrees, focal_set above 0 and at
        // most 10000 mm; the same limits appear in the messages below.
        const double most = i < 2 ? 1e6 : i == 2 ? 360 : 10000;
        if (*values[i] < (i == 3 ? 0 : -most) || *values[i] > most || (i == 3 && !(*values[i] > 0)))
            return std::string(names[i])
                + (i == 3     ? ": must be a focal length greater than 0" :
                       i == 2 ? ": must be from -360 to 360 degrees" :
                                ": must be from -1000000 to 1000000 m");
    }
    // focal_set is left out of the count: it only goes with a place, it does not make one.
    const int given = int(values[0].has_value()) + int(values[1].has_value()) + int(values[2].has_value());
    if (given == 0) {
        if (values[3])
            return "focal_set is for a camera placed on the site plan: give x, y and azimuth too";
        // A row with none of the place columns clears any place the camera had.
        place.reset();
        return {};
    }
    if (given < 3)
        return "x, y and azimuth place a camera on the site plan: give all three or none";
    // An absent focal_set stays absent in the place.
    place = CameraPlace{{*values[0], *values[1]}, *values[2], values[3]};
    return {};
}

} // namespace

CameraListImport ImportCameraList(QByteArrayView bytes, const QString& fileName, const QStringList& takenNames)
{
    CameraListImport result;
    // Names given by this import are added here, so two unnamed rows become two different names
    // rather than the same next name.
    QStringList taken = takenNames;
    int nameColumn = -1;
    int purposeColumn = -1;
    // Filled by onHeader with column indexes; -1 where the header lacks the column, and readPlace
    // then skips that column.
    int placeColumns[4] = {-1, -1, -1, -1}; // x, y, azimuth, focal_set
    // ErrorCount counts every error, while Errors keeps only the first MaxListedErrors lines of
    // text.
    const auto onError = [&](const std::string& line) {
        ++result.ErrorCount;
        if (result.Errors.size() < MaxListedErrors)
            result.Errors.append(QString::fromStdString(line));
    };
    const auto onHeader = [&](const std::vector<std::string>& header) {
        for (int i = 0; i < int(header.size()); ++i) {
            const std::string name = lowerTrimmed(header[std::size_t(i)]);
            // When a column name repeats, the first column with that name wins.
            if (name == "name" && nameColumn < 0)
                nameColumn = i;
            else if (name == "purpose" && purposeColumn < 0)
                purposeColumn = i;
            else if (name == "x" && placeColumns[0] < 0)
                placeColumns[0] = i;
            else if (name == "y" && placeColumns[1] < 0)
                placeColumns[1] = i;
            else if (name == "azimuth" && placeColumns[2] < 0)
                placeColumns[2] = i;
            else if (name == "focal_set" && placeColumns[3] < 0)
                placeColumns[3] = i;
        }
    };
    const auto onCamera = [&](const lens::ListedCamera& listed) -> std::string {
        PlanCamera camera;
        camera.Spec = listed.spec;
        lens::CameraSpec& spec = camera.Spec;
        // A row that gave a lens and a scene width but no distance takes the distance the batch
        // computed. The scene width is then dropped, so the camera keeps a lens and a distance
        // like every other plan camera.
        if (!spec.DistanceM) {
            // Each end of a zoom lens gives its own distance, and a single distance cannot be
            // chosen for the plan.
            if (listed.view.EndCount > 1)
                return "a camera plan keeps a distance for each camera, and a zoom lens gives one at each end: give "
                       "the distance";
            spec.DistanceM = listed.view.Ends[0].DistanceM;
            spec.SceneWidthM.reset();
        }
        // A zoom given as "12-2.8" is kept with the smaller focal length first.
        if (spec.Lens && spec.Lens->MinMm > spec.Lens->MaxMm)
            std::swap(spec.Lens->MinMm, spec.Lens->MaxMm);
        const auto field = [&](int column) {
            return column < 0 ?
                QString() :
                QString::fromStdString(std::string(lens::Trimmed((*listed.fields)[std::size_t(column)])));
        };
        camera.Name = field(nameColumn);
        camera.Purpose = field(purposeColumn);
        // A string returned from this callback is the row's error; the camera is then not added,
        // and it takes no name from the series.
        if (const QString problem = CheckCamera(camera); !problem.isEmpty())
            return problem.toStdString();
        if (std::string problem = readPlace(*listed.fields, placeColumns, camera.Place); !problem.empty())
            return problem;
        // Naming comes last, after every check, so refused rows leave no gaps in the series: with
        // "Camera 2" taken, the next unnamed row becomes "Camera 3" and the one after it "Camera
        // 4".
        if (camera.Name.isEmpty())
            camera.Name = NextName(QStringLiteral("Camera"), taken);
        taken.append(camera.Name);
        result.Cameras.push_back(std::move(camera));
        return {};
    };
    const lens::BatchSummary summary = lens::ReadCameraList(std::string_view(bytes.data(), std::size_t(bytes.size())),
                                                            fileName.toStdString(), onError, onHeader, onCamera);
    result.Rows = summary.rows;
    result.Unusable = summary.unusable;
    return result;
}

bool ReadCameraListFile(const QString& path, CameraListImport& result, const QStringList& takenNames, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A FIFO, a device or a folder is refused at once, never waited on.
    QByteArray bytes;
    QString why;
    // A path that is no regular file fails here with a reason that names the path.
    if (!shell::ReadRegularFile(path, MaxCameraListBytes, bytes, &why))
        return fail(shell::NamedReason(path, why));
    // The bytes read are checked against the same 64 MB limit, and the message gives it as
    // MaxCameraListBytes / (1024*1024) = 64.
    if (bytes.size() > MaxCameraListBytes)
        return fail(QStringLiteral("%1 is too big for a camera list (at most %2 MB)")
                        .arg(path)
                        .arg(MaxCameraListBytes / (1024 * 1024)));
    result = ImportCameraList(bytes, path, takenNames);
    return true;
}

namespace {

// The list, and the line each camera's record starts on (a name may hold a
// line break).
std::string exportList(const std::vector<PlanCamera>& cameras, char separator, std::vector<std::int64_t>* lines)
{
    std::string out;
    // The reserve is only a guess of about 120 bytes per row and has no effect on the output.
    out.reserve(120 * cameras.size() + 120);
    csv::AppendRecord(out, std::vector<std::string>(std::begin(ListColumns), std::end(ListColumns)), separator);
    std::vector<std::string> fields(std::size(ListColumns));
    std::int64_t line = 2; // after the header
    for (const PlanCamera& camera : cameras) {
        const lens::CameraSpec& spec = camera.Spec;
        fields[0] = camera.Name.toStdString();
        fields[1] = camera.Purpose.toStdString();
        // A datasheet sensor width wins over the chip size. In that case, or with no sensor at
        // all, the chip column is left empty, and sensor_width and sensor_height carry the sensor
        // instead.
        fields[2] = spec.Sensor.WidthMm || !HasSensor(spec.Sensor) ? std::string() : ChipSizeName(spec.Sensor.Chip);
        fields[3] = number(spec.Sensor.WidthMm, separator);
        // The height is written only with a width; without a width it has no meaning.
        fields[4] = spec.Sensor.WidthMm ? number(spec.Sensor.HeightMm, separator) : std::string();
        fields[5] = lens::ResolutionText(spec.Pixels);
        // The field is reused from the row before and must be emptied for a camera without a lens.
        fields[6].clear();
        if (spec.Lens) {
            fields[6] = number(spec.Lens->MinMm, separator);
            // A fixed lens is one number; a zoom is written as "min-max", using the list's decimal
            // mark in both numbers.
            if (spec.Lens->MaxMm != spec.Lens->MinMm)
                fields[6] += '-' + number(spec.Lens->MaxMm, separator);
        }
        fields[7] = number(spec.DistanceM, separator);
        fields[8] = number(spec.SceneWidthM, separator);
        const lens::MountingSpec* m = spec.Mounting ? &*spec.Mounting : nullptr;
        fields[9] = m ? number(m->HeightM, separator) : std::string();
        fields[10] = m ? number(m->ObjectHeightM, separator) : std::string();
        fields[11] = m ? number(m->TiltDeg, separator) : std::string();
        const CameraPlace* place = camera.Place ? &*camera.Place : nullptr;
        fields[12] = place ? number(place->Position.X, separator) : std::string();
        fields[13] = place ? number(place->Position.Y, separator) : std::string();
        fields[14] = place ? number(place->AzimuthDeg, separator) : std::string();
        fields[15] = place ? number(place->FocalMm, separator) : std::string();
        if (lines)
            lines->push_back(line);
        const std::size_t start = out.size();
        csv::AppendRecord(out, fields, separator);
        // A quoted field with line breaks makes a record span several lines. Counting the newlines
        // the record added keeps each start line true for the records after it.
        line += std::count(out.begin() + std::ptrdiff_t(start), out.end(), '\n');
    }
    return out;
}

} // namespace

QByteArray ExportCameraList(const std::vector<PlanCamera>& cameras, char separator)
{
    return QByteArray::fromStdString(exportList(cameras, separator, nullptr));
}

QByteArray ExportResults(const std::vector<PlanCamera>& cameras, char separator, QStringList* errors)
{
    std::vector<std::int64_t> lines;
    const std::string list = exportList(cameras, separator, &lines);
    std::string out;
    // The batch names the line; the window names the camera.
    lens::RunBatch(list, out, "plan", [&](const std::string& error) {
        if (!errors)
            return;
        const std::size_t colon = error.find(": ");
        std::int64_t line = 0;
        // The line number is read just after the five characters of "plan:".
        std::from_chars(error.data() + 5, error.data() + error.size(), line);
        const auto camera = std::find(lines.begin(), lines.end(), line);
        // For example, with records starting on lines {2, 3, 4}, "plan:4: ..." becomes the third
        // camera's name followed by the text after the first ": ".
        if (error.rfind("plan:", 0) != 0 || colon == std::string::npos || camera == lines.end()) {
            errors->append(QString::fromStdString(error));
            return;
        }
        errors->append(cameras[std::size_t(camera - lines.begin())].Name + QStringLiteral(": ")
                       + QString::fromStdString(error.substr(colon + 2)));
    });
    return QByteArray::fromStdString(out);
}

bool WriteCsvFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QString why;
    // The reason from ReplaceFile is put after the path in the message.
    if (!shell::ReplaceFile(path, bytes, &why)) {
        if (error)
            *error = QStringLiteral("%1 could not be saved: %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace planner
