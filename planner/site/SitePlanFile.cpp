/*
 * Reads and writes a site plan and a camera's place as JSON, and keeps a background's path inside
 * the project's folder when the project moves. The reading helpers check each value's type and
 * range and throw Failure with a path such as "site_plan.zones[2].polygon[0][1]". ReadSitePlan and
 * ReadCameraPlace catch it, return the message (empty on success) and leave their output untouched
 * on failure. The writers build the text by hand in a fixed member order, numbers through
 * std::to_chars and strings through Qt's JSON escaping. Members the reader does not know are kept
 * in Extra and written back.
 */
#include "planner/site/SitePlanFile.h"

#include "platform/shell/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace planner {

namespace {

// Thrown by fail and caught only in ReadSitePlan and ReadCameraPlace, so the reading helpers below
// must run only inside those.
struct Failure {
    QString What;
};

// The message is the path, a colon and the reason, as in "site_plan.scale.distance_m: must be more
// than 0".
[[noreturn]] void fail(const QString& path, const QString& what)
{
    throw Failure{path + QStringLiteral(": ") + what};
}

QString at(const QString& path, qsizetype index)
{
    return path + u'[' + QString::number(index) + u']';
}

QString dotted(const QString& path, const char* key)
{
    return path + u'.' + QLatin1String(key);
}

QJsonObject object(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        fail(path, QStringLiteral("must be an object"));
    return value.toObject();
}

// The count is checked before any entry is read, so most bounds both the work and the later
// reserve.
QJsonArray array(const QJsonValue& value, const QString& path, qsizetype most)
{
    if (!value.isArray())
        fail(path, QStringLiteral("must be a list"));
    const QJsonArray list = value.toArray();
    if (list.size() > most)
        fail(path, QStringLiteral("holds %1 entries, more than the %2 a plan may have").arg(list.size()).arg(most));
    return list;
}

double number(const QJsonValue& value, const QString& path, double low, double high)
{
    // JSON has no NaN or infinity; a number beyond a double's range reads
    // as infinite.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        fail(path, QStringLiteral("must be a number"));
    const double v = value.toDouble();
    // Both bounds are inclusive. They print with up to 12 significant digits, so 100000 shows as
    // 100000 rather than 1e+05.
    if (v < low || v > high)
        fail(path, QStringLiteral("must be from %1 to %2").arg(low, 0, 'g', 12).arg(high, 0, 'g', 12));
    return v;
}

double member(const QJsonObject& object, const char* key, const QString& path, double low, double high)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Only an absent key is "missing"; a null value goes on to number and fails as not a number.
    if (value.isUndefined())
        fail(dotted(path, key), QStringLiteral("is missing"));
    return number(value, dotted(path, key), low, high);
}

SitePoint point(const QJsonValue& value, const QString& path, double most)
{
    // Exactly two entries, each checked on its own path, such as "offset_m[1]", within -most to
    // most.
    if (!value.isArray() || value.toArray().size() != 2)
        fail(path, QStringLiteral("must be two numbers, [x, y]"));
    const QJsonArray xy = value.toArray();
    return {number(xy[0], at(path, 0), -most, most), number(xy[1], at(path, 1), -most, most)};
}

SitePoint pointMember(const QJsonObject& object, const char* key, const QString& path, double most)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        fail(dotted(path, key), QStringLiteral("is missing"));
    return point(value, dotted(path, key), most);
}

SiteBackground readBackground(const QJsonValue& value, const QString& path)
{
    const QJsonObject o = object(value, path);
    SiteBackground background;
    const QJsonValue file = o.value(QLatin1String("file"));
    const QJsonValue embedded = o.value(QLatin1String("embedded"));
    const bool hasFile = !file.isUndefined() && !file.isNull();
    const bool hasEmbedded = !embedded.isUndefined() && !embedded.isNull();
    // Exactly one source is allowed. Null counts as absent, so a file beside a null embedded
    // passes, while both or neither fail.
    if (hasFile == hasEmbedded)
        fail(path, QStringLiteral("must have either \"file\" or \"embedded\""));
    if (hasFile) {
        if (!file.isString() || file.toString().isEmpty())
            fail(dotted(path, "file"), QStringLiteral("must be a file's path"));
        if (!IsInsideProjectFolder(file.toString()))
            fail(dotted(path, "file"),
                 QStringLiteral("must lie inside the project's folder, given relative to it: ") + file.toString());
        background.File = file.toString();
    } else {
        if (!embedded.isString())
            fail(dotted(path, "embedded"), QStringLiteral("must be text (Base64)"));
        const auto decoded = QByteArray::fromBase64Encoding(embedded.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        // Decoding stops at the first character outside Base64, and an empty result is refused. An
        // empty Embedded is what the writer and LoadSitePicture take to mean a drawing kept by
        // path.
        if (!decoded || decoded.decoded.isEmpty())
            fail(dotted(path, "embedded"), QStringLiteral("is no Base64 text of a file"));
        background.Embedded = decoded.decoded;
    }
    // The optional members below are tested with contains, so unlike file and embedded, a null
    // page, offset, rotation or opacity fails as the wrong type. The page must also be whole, so
    // 2.5 is refused.
    if (o.contains(QLatin1String("page"))) {
        const double page = number(o.value(QLatin1String("page")), dotted(path, "page"), 1, 100000);
        if (page != std::floor(page))
            fail(dotted(path, "page"), QStringLiteral("must be a whole number"));
        background.Page = int(page);
    }
    if (o.contains(QLatin1String("offset_m")))
        background.Offset = point(o.value(QLatin1String("offset_m")), dotted(path, "offset_m"), MaxSiteCoordinateM);
    if (o.contains(QLatin1String("rotation_deg")))
        background.RotationDeg = number(o.value(QLatin1String("rotation_deg")), dotted(path, "rotation_deg"), -360,
                                        360);
    if (o.contains(QLatin1String("opacity")))
        background.Opacity = number(o.value(QLatin1String("opacity")), dotted(path, "opacity"), 0, 1);
    return background;
}

SiteScale readScale(const QJsonValue& value, const QString& path)
{
    const QJsonObject o = object(value, path);
    SiteScale scale;
    scale.From = pointMember(o, "from", path, MaxDrawingCoordinate);
    scale.To = pointMember(o, "to", path, MaxDrawingCoordinate);
    scale.DistanceM = member(o, "distance_m", path, 0, MaxSiteCoordinateM);
    // The distance is read from 0 up and then must be above it, so 0 gets its own message. Two
    // distinct points keep MetresPerUnit away from a zero length.
    if (!(scale.DistanceM > 0))
        fail(dotted(path, "distance_m"), QStringLiteral("must be more than 0"));
    if (scale.From == scale.To)
        fail(path, QStringLiteral("\"from\" and \"to\" must be two different points"));
    return scale;
}

SiteZone readZone(const QJsonValue& value, const QString& path)
{
    const QJsonObject o = object(value, path);
    SiteZone zone;
    const QJsonValue name = o.value(QLatin1String("name"));
    if (!name.isUndefined() && !name.isNull()) {
        if (!name.isString() || name.toString().size() > MaxZoneNameLength)
            fail(dotted(path, "name"), QStringLiteral("must be text of at most %1 characters").arg(MaxZoneNameLength));
        zone.Name = name.toString();
    }
    const QJsonValue level = o.value(QLatin1String("level"));
    bool known = false;
    // The level must match one of the DoriNames exactly; a missing or non-text level matches none
    // and fails.
    for (int l = 0; l < lens::DoriLevelCount; ++l) {
        if (level.isString()
            && level.toString() == QLatin1String(lens::DoriNames[l].data(), lens::DoriNames[l].size())) {
            zone.Level = lens::TDoriLevel(l);
            known = true;
        }
    }
    if (!known)
        fail(dotted(path, "level"), QStringLiteral("must be \"detect\", \"observe\", \"recognise\" or \"identify\""));
    const QString polygonPath = dotted(path, "polygon");
    const QJsonArray polygon = array(o.value(QLatin1String("polygon")), polygonPath, MaxZonePoints);
    // A zone takes from 3 to MaxZonePoints points, each within MaxSiteCoordinateM on both axes.
    if (polygon.size() < 3)
        fail(polygonPath, QStringLiteral("must have at least 3 points"));
    zone.Polygon.reserve(std::size_t(polygon.size()));
    for (qsizetype i = 0; i < polygon.size(); ++i)
        zone.Polygon.push_back(point(polygon[i], at(polygonPath, i), MaxSiteCoordinateM));
    return zone;
}

const char* const SitePlanKeys[] = {"background", "scale", "walls", "zones"};

void appendNumber(QByteArray& out, double value)
{
    // std::to_chars without a format writes the shortest text that reads back as the same double,
    // such as 0.1 as "0.1" and -2.0 as "-2". 32 characters hold any double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void appendPoint(QByteArray& out, SitePoint p)
{
    out += '[';
    appendNumber(out, p.X);
    out += ", ";
    appendNumber(out, p.Y);
    out += ']';
}

void appendString(QByteArray& out, const QString& text)
{
    // Qt escapes the text inside a one-element array, and slicing off the brackets leaves the
    // quoted string: a"b becomes ["a\"b"], then "a\"b".
    out += QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
}

} // namespace

double SiteScale::MetresPerUnit() const
{
    // From (0, 0) to (300, 400) is 500 units; with 25 m between them, that gives 0.05 metres per
    // unit. Coinciding points give 0 instead of a division by zero.
    const double units = std::hypot(To.X - From.X, To.Y - From.Y);
    return units > 0 ? DistanceM / units : 0;
}

DrawingToKeep ReadDrawingToKeep(const QString& path, QByteArray& bytes, QString* error)
{
    // Unreadable when the read fails, with its reason in error; TooLarge when more than
    // MaxEmbeddedDrawingBytes came back; otherwise Read, with the bytes.
    if (!shell::ReadRegularFile(path, MaxEmbeddedDrawingBytes, bytes, error))
        return DrawingToKeep::Unreadable;
    return bytes.size() > MaxEmbeddedDrawingBytes ? DrawingToKeep::TooLarge : DrawingToKeep::Read;
}

bool MoveBackgroundWithProject(const QString& fromProject, const QString& toProject, SiteBackground& background,
                               QString* error)
{
    // Nothing changes for an embedded drawing, an empty fromProject or a save into the same
    // folder.
    if (background.File.isEmpty() || fromProject.isEmpty())
        return true;
    const QDir from = QFileInfo(fromProject).absoluteDir();
    const QDir to = QFileInfo(toProject).absoluteDir();
    if (from == to)
        return true;
    const QString drawing = QDir::cleanPath(from.absoluteFilePath(background.File));
    const QString relative = to.relativeFilePath(drawing);
    // Moving /a/p.plan to /a/b/q.plan turns img/x.png into ../img/x.png, which leaves the folder,
    // so the bytes are embedded instead. Moving /a/b/q.plan to /a/p.plan turns img/x.png into
    // b/img/x.png, which stays a path.
    if (IsInsideProjectFolder(relative)) {
        background.File = relative;
        return true;
    }
    QByteArray bytes;
    const DrawingToKeep read = ReadDrawingToKeep(drawing, bytes);
    // A drawing that cannot be read keeps its old path, and the move still succeeds.
    if (read == DrawingToKeep::Unreadable)
        return true;
    if (read == DrawingToKeep::TooLarge) {
        if (error)
            *error = QStringLiteral("%1 lies outside the folder the plan is saved to and is too large to keep in the "
                                    "plan (at most %2 MB): move it into that folder first")
                         .arg(QDir::toNativeSeparators(drawing))
                         .arg(MaxEmbeddedDrawingBytes >> 20);
        return false;
    }
    // The path is cleared so that only Embedded names the drawing, as the reader requires exactly
    // one of the two.
    background.File.clear();
    background.Embedded = bytes;
    return true;
}

bool IsInsideProjectFolder(const QString& relativePath)
{
    // Only '/' separates parts here; empty, absolute and NUL-holding paths are refused at once.
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) || relativePath.contains(QChar(0)))
        return false;
    // Depth counts folders below the project's: ".." goes up, while "." and empty parts stay
    // level. Dropping below 0 at any point fails, and the end must lie below the folder itself.
    // "img/../x.png" runs 1, 0, 1 and passes; "../a/x.png" fails at -1; "img/.." ends at 0 and
    // fails.
    int depth = 0;
    for (const QString& part : relativePath.split(u'/')) {
        if (part == u"..")
            --depth;
        else if (!part.isEmpty() && part != u".")
            ++depth;
        if (depth < 0)
            return false;
    }
    return depth > 0;
}

QString ReadSitePlan(const QJsonValue& value, SitePlan& plan)
{
    const QString path = QStringLiteral("site_plan");
    try {
        SitePlan read;
        // An absent or null site plan reads as an empty plan, not an error.
        if (value.isUndefined() || value.isNull()) {
            plan = read;
            return {};
        }
        const QJsonObject o = object(value, path);
        // Each of the four members is optional, with null counting as absent. Walls, at most
        // MaxSiteWalls of them, each need from and to within MaxSiteCoordinateM.
        if (const QJsonValue v = o.value(QLatin1String("background")); !v.isUndefined() && !v.isNull())
            read.Background = readBackground(v, dotted(path, "background"));
        if (const QJsonValue v = o.value(QLatin1String("scale")); !v.isUndefined() && !v.isNull())
            read.Scale = readScale(v, dotted(path, "scale"));
        if (const QJsonValue v = o.value(QLatin1String("walls")); !v.isUndefined() && !v.isNull()) {
            const QString wallsPath = dotted(path, "walls");
            const QJsonArray walls = array(v, wallsPath, MaxSiteWalls);
            read.Walls.reserve(std::size_t(walls.size()));
            for (qsizetype i = 0; i < walls.size(); ++i) {
                const QJsonObject wall = object(walls[i], at(wallsPath, i));
                read.Walls.push_back({pointMember(wall, "from", at(wallsPath, i), MaxSiteCoordinateM),
                                      pointMember(wall, "to", at(wallsPath, i), MaxSiteCoordinateM)});
            }
        }
        if (const QJsonValue v = o.value(QLatin1String("zones")); !v.isUndefined() && !v.isNull()) {
            const QString zonesPath = dotted(path, "zones");
            const QJsonArray zones = array(v, zonesPath, MaxSiteZones);
            read.Zones.reserve(std::size_t(zones.size()));
            for (qsizetype i = 0; i < zones.size(); ++i)
                read.Zones.push_back(readZone(zones[i], at(zonesPath, i)));
        }
        // Every other member is kept in Extra as it stands, so SitePlanJson writes it back.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (std::find(std::begin(SitePlanKeys), std::end(SitePlanKeys), it.key().toStdString())
                == std::end(SitePlanKeys))
                read.Extra.insert(it.key(), it.value());
        }
        plan = std::move(read);
        return {};
    } catch (const Failure& failure) {
        return failure.What;
    }
}

QString ReadCameraPlace(const QJsonValue& value, std::optional<CameraPlace>& place)
{
    const QString path = QStringLiteral("place");
    try {
        if (value.isUndefined() || value.isNull()) {
            place.reset();
            return {};
        }
        const QJsonObject o = object(value, path);
        CameraPlace read;
        read.Position = {member(o, "x_m", path, -MaxSiteCoordinateM, MaxSiteCoordinateM),
                         member(o, "y_m", path, -MaxSiteCoordinateM, MaxSiteCoordinateM)};
        // x_m, y_m and azimuth_deg are required; the azimuth is bounded by MaxAzimuthDeg but not
        // brought into 0 to 360.
        read.AzimuthDeg = member(o, "azimuth_deg", path, -MaxAzimuthDeg, MaxAzimuthDeg);
        if (const QJsonValue f = o.value(QLatin1String("focal_mm")); !f.isUndefined() && !f.isNull()) {
            read.FocalMm = number(f, dotted(path, "focal_mm"), 0, MaxPlaceFocalMm);
            // A focal length of 0 passes the range and is refused here, so any focal length read
            // is above 0.
            if (!(*read.FocalMm > 0))
                fail(dotted(path, "focal_mm"), QStringLiteral("must be more than 0"));
        }
        place = read;
        return {};
    } catch (const Failure& failure) {
        return failure.What;
    }
}

// Members come out in a fixed order, and focal_mm is written even when absent, as null, which
// ReadCameraPlace reads back as absent: {"x_m": 1.5, "y_m": -2, "azimuth_deg": 90, "focal_mm":
// null}.
QByteArray CameraPlaceJson(const CameraPlace& place)
{
    QByteArray out = "{\"x_m\": ";
    appendNumber(out, place.Position.X);
    out += ", \"y_m\": ";
    appendNumber(out, place.Position.Y);
    out += ", \"azimuth_deg\": ";
    appendNumber(out, place.AzimuthDeg);
    out += ", \"focal_mm\": ";
    if (place.FocalMm)
        appendNumber(out, *place.FocalMm);
    else
        out += "null";
    out += '}';
    return out;
}

// Written to sit as a member inside an enclosing object, with members indented four spaces and the
// closing brace two. Background and scale appear only when set; walls and zones are always
// written, as [] when empty.
QByteArray SitePlanJson(const SitePlan& plan)
{
    QByteArray out = "{";
    bool first = true;
    // Puts a comma before every member but the first, which may be background, scale or walls.
    const auto key = [&](const char* name) {
        out += first ? "\n    \"" : ",\n    \"";
        first = false;
        out += name;
        out += "\": ";
    };
    if (plan.Background) {
        const SiteBackground& b = *plan.Background;
        key("background");
        if (b.Embedded.isEmpty()) {
            out += "{\"file\": ";
            appendString(out, b.File);
        } else {
            out += "{\"embedded\": \"" + b.Embedded.toBase64() + '"';
        }
        out += ", \"page\": " + QByteArray::number(b.Page) + ", \"offset_m\": ";
        appendPoint(out, b.Offset);
        out += ", \"rotation_deg\": ";
        appendNumber(out, b.RotationDeg);
        out += ", \"opacity\": ";
        appendNumber(out, b.Opacity);
        out += '}';
    }
    if (plan.Scale) {
        key("scale");
        out += "{\"from\": ";
        appendPoint(out, plan.Scale->From);
        out += ", \"to\": ";
        appendPoint(out, plan.Scale->To);
        out += ", \"distance_m\": ";
        appendNumber(out, plan.Scale->DistanceM);
        out += '}';
    }
    key("walls");
    out += '[';
    for (std::size_t i = 0; i < plan.Walls.size(); ++i) {
        out += i ? ",\n      {\"from\": " : "\n      {\"from\": ";
        appendPoint(out, plan.Walls[i].From);
        out += ", \"to\": ";
        appendPoint(out, plan.Walls[i].To);
        out += '}';
    }
    out += plan.Walls.empty() ? "]" : "\n    ]";
    key("zones");
    out += '[';
    for (std::size_t i = 0; i < plan.Zones.size(); ++i) {
        const SiteZone& zone = plan.Zones[i];
        out += i ? ",\n      {\"name\": " : "\n      {\"name\": ";
        appendString(out, zone.Name);
        out += ", \"level\": \"";
        out += QByteArray(lens::DoriNames[zone.Level].data(), qsizetype(lens::DoriNames[zone.Level].size()));
        out += "\", \"polygon\": [";
        for (std::size_t j = 0; j < zone.Polygon.size(); ++j) {
            if (j)
                out += ", ";
            appendPoint(out, zone.Polygon[j]);
        }
        out += "]}";
    }
    out += plan.Zones.empty() ? "]" : "\n    ]";
    // Extra members always follow walls and zones, so each takes a leading comma. Key and value
    // are written compact through the same array trick as appendString, in QJsonObject's sorted
    // key order.
    for (auto it = plan.Extra.begin(); it != plan.Extra.end(); ++it) {
        out += ",\n    ";
        appendString(out, it.key());
        out += ": ";
        out += QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
    }
    out += "\n  }";
    return out;
}

} // namespace planner
