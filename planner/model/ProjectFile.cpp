/*
 * Reads and writes camera plan files, JSON text holding a project's info fields, unit, optional
 * site plan and list of cameras. Writing builds the text by hand in a fixed member order, and puts
 * members kept in Extra back after the known ones. Reading first tries FastReader, a single pass
 * that fills a fresh PlanProject directly and gives up on anything unusual. Only then does it
 * parse with QJsonDocument, run StrictCheck over the raw bytes for duplicate members, NULs and
 * lone surrogates, and read through readProject and CameraReader, which throw Failure with a
 * worded message. ReadProjectFile and WriteProjectFile add file access and the same size and
 * camera limits on both sides.
 */
#include "planner/model/ProjectFile.h"

#include "lens/LensText.h"
#include "planner/site/SitePlanFile.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/RegularFile.h"
#include "utilities/EscapeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace planner {

namespace {

// Members of the file in the order they are written; Extra keeps the rest.
const char* const InfoKeys[InfoFieldCount] = {"title", "client", "site", "author"};
// Every top-level member the reader understands; unknownMembers moves any other into
// PlanProject::Extra.
const char* const TopKeys[] = {"format", "version", "title",     "client", "site",
                               "author", "unit",    "site_plan", "cameras"};
// The order matters: FastReader::readCamera uses index k as bit 1 << k, and its required mask
// takes bits 2, 3 and 6, which are "sensor", "resolution" and "distance_m".
const char* const CameraKeys[] = {"name",          "purpose",    "sensor",   "resolution", "lens",
                                  "scene_width_m", "distance_m", "mounting", "place"};

// --- Writing -------------------------------------------------------------

void appendString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u == 0) {
            // A plan file may hold no NUL (reading refuses it): dropped.
            continue;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The shortest text that reads back as the same double.
void appendNumber(QByteArray& out, double value)
{
    char buffer[32];
    // With no format argument to_chars gives the shortest round-trip form; any double's shortest
    // form fits in 32 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// An empty optional is written as the JSON literal null.
void appendNumber(QByteArray& out, const std::optional<double>& value)
{
    if (value)
        appendNumber(out, *value);
    else
        out += "null";
}

// Only the first member of an object passes first, so no ", " comes before it.
void appendKey(QByteArray& out, const char* key, bool first = false)
{
    if (!first)
        out += ", ";
    out += '"';
    out += key;
    out += "\": ";
}

// Extra members go after the known ones, each as its key and its compact JSON value.
void appendExtra(QByteArray& out, const QJsonObject& extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        out += ", ";
        appendString(out, it.key());
        out += ": ";
        // QJsonDocument only serialises objects and arrays, so the value is wrapped in a
        // one-element array: the number 5 gives "[5]", and slicing off the first and last byte
        // leaves "5".
        QByteArray value = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
        out += QByteArrayView(value).sliced(1, value.size() - 2); // without the array's brackets
    }
}

// Writes one camera on a single line, in CameraKeys order; "place" is written only when the camera
// has one, and Extra follows last.
void appendCamera(QByteArray& out, const PlanCamera& camera)
{
    const lens::CameraSpec& spec = camera.Spec;
    out += '{';
    appendKey(out, "name", true);
    appendString(out, camera.Name);
    appendKey(out, "purpose");
    appendString(out, camera.Purpose);
    appendKey(out, "sensor");
    // The sensor takes one of three forms: null, a width with a height (null when unknown), or a
    // chip size by name. A set WidthMm takes precedence over Chip.
    if (!HasSensor(spec.Sensor)) {
        out += "null"; // none chosen yet
    } else if (spec.Sensor.WidthMm) {
        out += "{\"width_mm\": ";
        appendNumber(out, *spec.Sensor.WidthMm);
        out += ", \"height_mm\": ";
        appendNumber(out, spec.Sensor.HeightMm);
        out += '}';
    } else {
        out += "{\"chip\": ";
        appendString(out, QString::fromStdString(ChipSizeName(spec.Sensor.Chip)));
        out += '}';
    }
    appendKey(out, "resolution");
    out += "{\"width\": " + QByteArray::number(spec.Pixels.Width)
        + ", \"height\": " + QByteArray::number(spec.Pixels.Height) + '}';
    appendKey(out, "lens");
    if (spec.Lens) {
        out += "{\"min_mm\": ";
        // The ends are ordered on the way out: a stored MinMm of 12 and MaxMm of 4 are written as
        // min_mm 4, max_mm 12.
        appendNumber(out, std::min(spec.Lens->MinMm, spec.Lens->MaxMm));
        out += ", \"max_mm\": ";
        appendNumber(out, std::max(spec.Lens->MinMm, spec.Lens->MaxMm));
        out += '}';
    } else {
        out += "null";
    }
    appendKey(out, "scene_width_m");
    appendNumber(out, spec.SceneWidthM);
    appendKey(out, "distance_m");
    appendNumber(out, spec.DistanceM);
    appendKey(out, "mounting");
    if (spec.Mounting) {
        out += "{\"height_m\": ";
        appendNumber(out, spec.Mounting->HeightM);
        out += ", \"object_height_m\": ";
        appendNumber(out, spec.Mounting->ObjectHeightM);
        out += ", \"tilt_deg\": ";
        appendNumber(out, spec.Mounting->TiltDeg);
        out += '}';
    } else {
        out += "null";
    }
    if (camera.Place) {
        appendKey(out, "place");
        // CameraPlaceJson supplies the whole object text for the place.
        out += CameraPlaceJson(*camera.Place);
    }
    appendExtra(out, camera.Extra);
    out += '}';
}

// --- Reading -------------------------------------------------------------

// What JSON allows and a plan file does not: a member twice in one object
// (a parser keeps one of them, silently: a file with "cameras" twice would
// open with the cameras of one), a NUL character or a lone surrogate in a
// string (neither survives as the text it was). The text has already
// parsed as JSON. Empty when there is none of them; otherwise what, with
// the byte (from 1) where it starts.
class StrictCheck {
public:
    // Only a view is kept, so the bytes must outlive the check.
    explicit StrictCheck(QByteArrayView text) : m_text(text) { }

    // A scan over the bytes that tracks nesting only. Because the text already parsed as JSON,
    // everything outside strings is structure, numbers, literals or blanks. The next string is a
    // key right after '{' or after ',' inside an object; any other string is a value.
    QString Problem()
    {
        // Each open object: where its keys start in m_keys.
        std::vector<Frame> frames;
        bool expectKey = false;
        for (m_pos = 0; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (c == '{') {
                // firstKey marks where this object's keys start in m_keys; keys go only into the
                // innermost open object, so everything from firstKey to the end of m_keys belongs
                // to it.
                frames.push_back({m_keys.size(), true, {}});
                expectKey = true;
            } else if (c == '[') {
                frames.push_back({m_keys.size(), false, {}});
                expectKey = false;
            } else if (c == '}' || c == ']') {
                if (!frames.empty()) {
                    // Closing drops the keys of the innermost object, so m_keys holds only keys of
                    // objects still open, and two sibling objects may share key names. Shrinking a
                    // deque at its end leaves the remaining strings, and the views to them, in
                    // place.
                    m_keys.resize(frames.back().firstKey);
                    frames.pop_back();
                }
                expectKey = false;
            } else if (c == ',') {
                // A comma inside an array is followed by a value, not a key.
                expectKey = !frames.empty() && frames.back().object;
            } else if (c == '"') {
                const qsizetype start = m_pos;
                // Only keys are kept: values are checked as they pass.
                std::string key;
                // readString leaves m_pos on the closing quote, and the loop's ++m_pos steps past
                // it.
                if (!readString(expectKey ? &key : nullptr))
                    return m_problem.arg(start + 1);
                if (expectKey) {
                    // frames is not empty here, because expectKey is set only inside an object.
                    if (isDuplicate(frames.back(), key))
                        return QStringLiteral("the member \"%1\" is given twice in one object (byte %2)")
                            .arg(textescape::EscapeControls(QString::fromUtf8(key)))
                            .arg(start + 1);
                    expectKey = false;
                }
            }
        }
        return QString();
    }

private:
    // object is true for '{' and false for '['; index stays empty until the object reaches Linear
    // keys.
    struct Frame {
        std::size_t firstKey;
        bool object;
        // For objects with many members, a set beside the list.
        std::unordered_set<std::string_view> index;
    };

    bool isDuplicate(Frame& frame, const std::string& key)
    {
        // Keys live in a deque: their views stay valid while it grows.
        constexpr std::size_t Linear = 16;
        const std::size_t count = m_keys.size() - frame.firstKey;
        if (count < Linear) {
            for (std::size_t i = frame.firstKey; i < m_keys.size(); ++i)
                if (m_keys[i] == key)
                    return true;
            m_keys.push_back(key);
            return false;
        }
        if (frame.index.empty())
            for (std::size_t i = frame.firstKey; i < m_keys.size(); ++i)
                frame.index.insert(m_keys[i]);
        if (frame.index.contains(key))
            return true;
        m_keys.push_back(key);
        frame.index.insert(m_keys.back());
        return false;
    }

    unsigned hex4(qsizetype at) const
    {
        unsigned v = 0;
        for (qsizetype i = at; i < at + 4 && i < m_text.size(); ++i) {
            const char h = m_text[i];
            v = v * 16 + unsigned(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        return v;
    }

    // Reads the string at m_pos (its opening quote) into *value (when
    // given), as UTF-8, and leaves m_pos on its closing quote.
    bool readString(std::string* value)
    {
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"')
                return true;
            if (c == 0)
                return fail(QStringLiteral("the string at byte %1 holds a NUL character"));
            // 0xED followed by a byte from 0xA0 to 0xBF is the raw UTF-8 form of U+D800 to U+DFFF,
            // a surrogate that no proper UTF-8 holds.
            if (c == 0xed && m_pos + 1 < m_text.size()
                && (static_cast<unsigned char>(m_text[m_pos + 1]) & 0xe0) == 0xa0)
                return fail(QStringLiteral("the string at byte %1 holds a lone surrogate"));
            if (c != '\\') {
                if (value)
                    *value += char(c);
                continue;
            }
            // A backslash as the last byte reads as '\0', which the next check refuses.
            const char e = m_pos + 1 < m_text.size() ? m_text[++m_pos] : '\0';
            if (e != 'u') {
                // A parser may take any character after a backslash, a NUL
                // or half a UTF-8 sequence among them; JSON has these only.
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0')
                    return fail(QStringLiteral("the string at byte %1 holds an escape that JSON does not have"));
                // Keys are stored unescaped so that two spellings of one key compare equal.
                if (value)
                    *value += e == 'n' ? '\n' :
                        e == 't'       ? '\t' :
                        e == 'r'       ? '\r' :
                        e == 'b'       ? '\b' :
                        e == 'f'       ? '\f' :
                                         e;
                continue;
            }
            char32_t code = hex4(m_pos + 1);
            // m_pos stops on the last hex digit, and the loop's ++m_pos moves past it.
            m_pos += 4;
            if (code == 0)
                return fail(QStringLiteral("the string at byte %1 holds a NUL character"));
            if (code >= 0xdc00 && code <= 0xdfff)
                return fail(QStringLiteral("the string at byte %1 holds a lone surrogate"));
            if (code >= 0xd800 && code <= 0xdbff) {
                const bool paired = m_pos + 6 < m_text.size() && m_text[m_pos + 1] == '\\' && m_text[m_pos + 2] == 'u'
                    && hex4(m_pos + 3) >= 0xdc00 && hex4(m_pos + 3) <= 0xdfff;
                if (!paired)
                    return fail(QStringLiteral("the string at byte %1 holds a lone surrogate"));
                code = 0x10000 + ((code - 0xd800) << 10) + (hex4(m_pos + 3) - 0xdc00);
                // Moves past the second escape onto its last hex digit.
                m_pos += 6;
            }
            if (value)
                appendUtf8(*value, code);
        }
        // Reached only when the text ends inside a string.
        return fail(QStringLiteral("the string at byte %1 is not closed"));
    }

    // Encodes one code point in 1 to 4 bytes by range: U+00E9 is 0xC3 0xA9, from 0xc0 | (0xe9 >>
    // 6) and 0x80 | (0xe9 & 0x3f).
    static void appendUtf8(std::string& out, char32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xc0 | (code >> 6));
            out += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += char(0xe0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else {
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
    }

    // Stores the message, with a %1 still in it for the byte, and returns false so callers can
    // write return fail(...).
    bool fail(const QString& problem)
    {
        m_problem = problem;
        return false;
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
    std::deque<std::string> m_keys;
    QString m_problem;
};

// What went wrong where: the reader stops at the first thing wrong.
struct Failure {
    // The full message after the file name; CameraReader's failures are caught in readProject and
    // given its "is damaged: " prefix.
    QString text;
};

// The members of object that are none of known; empty, without a copy, in
// the common case that there are none.
template<std::size_t N>
QJsonObject unknownMembers(const QJsonObject& object, const char* const (&known)[N])
{
    // Extra follows QJsonObject's key order, which is sorted, not the order in the file.
    QJsonObject extra;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return key == QLatin1String(k); }))
            extra.insert(key, it.value());
    }
    return extra;
}

QString quotedName(const QString& name)
{
    // A name over 40 characters is cut to its first 40 and closed with ..., so a long or hostile
    // name cannot swamp the message.
    return name.size() > 40 ? u'"' + name.left(40) + QStringLiteral("...\"") : u'"' + name + u'"';
}

// Reads one camera object into a PlanCamera; each check that fails throws Failure through fail,
// naming the camera by its number from 1 and, once read, its name.
class CameraReader {
public:
    // Keeps a reference to object, which must outlive the reader; in readProject it is a local
    // that lives through read().
    CameraReader(const QJsonObject& object, int number) : m_object(object), m_number(number) { }

    // m_name is set only after "name" is read, so a wrong "name" is reported with the number
    // alone.
    [[noreturn]] void fail(const QString& what) const
    {
        QString where = QStringLiteral("camera %1").arg(m_number);
        if (!m_name.isEmpty())
            where += u' ' + quotedName(m_name);
        throw Failure{where + QStringLiteral(": ") + what};
    }

    // Only an absent member fails here; null is returned as it is for the caller to judge.
    QJsonValue member(const QJsonObject& object, const char* key, const char* path) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(path)));
        return value;
    }

    // An absent or null member reads as empty text.
    QString text(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            fail(QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        return value.toString();
    }

    // isDouble is true for any JSON number, whole or not.
    double number(const QJsonValue& value, const char* path) const
    {
        if (!value.isDouble())
            fail(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(path)));
        return value.toDouble();
    }

    // Absent and null both give nullopt; any other value must be a number.
    std::optional<double> optionalNumber(const QJsonObject& object, const char* key, const char* path) const
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return number(value, path);
    }

    QJsonObject object(const QJsonValue& value, const char* path) const
    {
        if (!value.isObject())
            fail(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(path)));
        return value.toObject();
    }

    // 1920 passes if it lies within MinPixels to MaxPixels; 1920.5 fails as not whole.
    std::int32_t pixels(const QJsonObject& resolution, const char* key, const char* path) const
    {
        const double v = number(member(resolution, key, path), path);
        if (v != std::floor(v) || v < lens::MinPixels || v > lens::MaxPixels)
            fail(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(QLatin1String(path))
                     .arg(lens::MinPixels)
                     .arg(lens::MaxPixels));
        return std::int32_t(v);
    }

    // Reads name first, so later messages can name the camera, then the spec members, then
    // CheckCamera on the assembled camera, then the place, then the unknown members.
    PlanCamera read()
    {
        PlanCamera camera;
        camera.Name = text("name");
        m_name = camera.Name;
        camera.Purpose = text("purpose");
        lens::CameraSpec& spec = camera.Spec;

        // null: no sensor chosen yet; the camera computes nothing until one is.
        const QJsonValue sensorValue = member(m_object, "sensor", "sensor");
        // A null sensor becomes an empty object, so the chip and height lookups below see nothing.
        const QJsonObject sensor = sensorValue.isNull() ? QJsonObject() : object(sensorValue, "sensor");
        const QJsonValue chip = sensor.value(QLatin1String("chip"));
        if (sensorValue.isNull()) {
            // A null sensor leaves the default SensorSpec, which appendCamera writes back as null.
            spec.Sensor = lens::SensorSpec{};
        } else if (!chip.isUndefined() && !chip.isNull()) {
            if (!chip.isString())
                fail(QStringLiteral("\"sensor.chip\" must be text"));
            const auto size = lens::ParseChipSize(chip.toString().toStdString());
            if (!size)
                fail(QStringLiteral("\"sensor.chip\" is no chip size: %1").arg(quotedName(chip.toString())));
            spec.Sensor.Chip = *size;
            // A null width beside a chip is allowed; only a non-null one conflicts.
            if (sensor.contains(QLatin1String("width_mm")) && !sensor.value(QLatin1String("width_mm")).isNull())
                fail(QStringLiteral("\"sensor\" has both a chip size and a width"));
        } else {
            spec.Sensor.WidthMm = optionalNumber(sensor, "width_mm", "sensor.width_mm");
            if (!spec.Sensor.WidthMm)
                fail(QStringLiteral("\"sensor\" has neither a chip size nor a width"));
        }
        // The height is read for every sensor form, and for a null sensor it comes out as nullopt.
        spec.Sensor.HeightMm = optionalNumber(sensor, "height_mm", "sensor.height_mm");

        const QJsonObject resolution = object(member(m_object, "resolution", "resolution"), "resolution");
        spec.Pixels.Width = pixels(resolution, "width", "resolution.width");
        spec.Pixels.Height = pixels(resolution, "height", "resolution.height");

        const QJsonValue lensValue = m_object.value(QLatin1String("lens"));
        if (!lensValue.isUndefined() && !lensValue.isNull()) {
            const QJsonObject lensObject = object(lensValue, "lens");
            const double low = number(member(lensObject, "min_mm", "lens.min_mm"), "lens.min_mm");
            const auto high = optionalNumber(lensObject, "max_mm", "lens.max_mm");
            // The ends in either order; the file keeps the shorter first.
            spec.Lens = lens::LensSpec{std::min(low, high.value_or(low)), std::max(low, high.value_or(low))};
        }
        spec.SceneWidthM = optionalNumber(m_object, "scene_width_m", "scene_width_m");
        spec.DistanceM = number(member(m_object, "distance_m", "distance_m"), "distance_m");

        const QJsonValue mountingValue = m_object.value(QLatin1String("mounting"));
        if (!mountingValue.isUndefined() && !mountingValue.isNull()) {
            const QJsonObject mounting = object(mountingValue, "mounting");
            lens::MountingSpec& m = spec.Mounting.emplace();
            m.HeightM = number(member(mounting, "height_m", "mounting.height_m"), "mounting.height_m");
            m.ObjectHeightM = optionalNumber(mounting, "object_height_m", "mounting.object_height_m")
                                  .value_or(lens::DefaultObjectHeightM);
            m.TiltDeg = optionalNumber(mounting, "tilt_deg", "mounting.tilt_deg");
        }
        // CheckCamera returns empty text when the camera is acceptable, else the message to
        // report.
        if (const QString problem = CheckCamera(camera); !problem.isEmpty())
            fail(problem);
        // An absent "place" reaches ReadCameraPlace as an undefined value.
        if (const QString problem = ReadCameraPlace(m_object.value(QLatin1String("place")), camera.Place);
            !problem.isEmpty())
            fail(problem);

        camera.Extra = unknownMembers(m_object, CameraKeys);
        return camera;
    }

private:
    const QJsonObject& m_object;
    int m_number;
    QString m_name;
};

// Reads the top object in order (format, version, info, unit, cameras, site plan, extras) and
// throws Failure at the first problem.
void readProject(const QJsonObject& root, PlanProject& project)
{
    const auto fail = [](const QString& what) { throw Failure{what}; };
    const QJsonValue format = root.value(QLatin1String("format"));
    // An absent or non-text format reads as empty text, so it fails here too.
    if (format.toString() != QLatin1String(ProjectFormatName))
        fail(QStringLiteral("is no camera plan: it does not say \"format\": \"%1\"").arg(ProjectFormatName));
    const QJsonValue version = root.value(QLatin1String("version"));
    // 1.5, 0 or the text "1" are all refused.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1)
        fail(QStringLiteral("is damaged: \"version\" must be a whole number from 1"));
    // The 'g' format with 12 digits prints a version of 3 as "3", not "3.000000".
    if (version.toDouble() > ProjectFormatVersion) {
        fail(QStringLiteral("was written by a newer version of the program (camera plan format %1); this version "
                            "opens format %2 and older")
                 .arg(version.toDouble(), 0, 'g', 12)
                 .arg(ProjectFormatVersion));
    }
    // Absent or null info fields leave the project's value as it was; only text is accepted.
    for (int f = 0; f < InfoFieldCount; ++f) {
        const QJsonValue value = root.value(QLatin1String(InfoKeys[f]));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            fail(QStringLiteral("is damaged: \"%1\" must be text").arg(QLatin1String(InfoKeys[f])));
        project.Info[InfoField(f)] = value.toString();
    }
    const QJsonValue unit = root.value(QLatin1String("unit"));
    // An absent or null unit means metres; anything besides "m" or "ft" fails.
    if (unit.isUndefined() || unit.isNull() || unit.toString() == u"m")
        project.Unit = LengthUnit::Metre;
    else if (unit.toString() == u"ft")
        project.Unit = LengthUnit::Foot;
    else
        fail(QStringLiteral("is damaged: \"unit\" must be \"m\" or \"ft\""));

    const QJsonValue cameras = root.value(QLatin1String("cameras"));
    if (!cameras.isArray())
        fail(QStringLiteral("is damaged: \"cameras\" must be a list"));
    const QJsonArray list = cameras.toArray();
    // Checked before the reserve below, so a huge list cannot drive an allocation.
    if (list.size() > MaxProjectCameras)
        fail(
            QStringLiteral("holds %1 cameras; a camera plan holds at most %2").arg(list.size()).arg(MaxProjectCameras));
    project.Cameras.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue entry = list.at(i);
        if (!entry.isObject())
            fail(QStringLiteral("is damaged: camera %1 must be an object").arg(i + 1));
        const QJsonObject object = entry.toObject();
        // A camera's failure text gets the same "is damaged: " prefix as the rest.
        try {
            project.Cameras.push_back(CameraReader(object, int(i) + 1).read());
        } catch (const Failure& failure) {
            fail(QStringLiteral("is damaged: ") + failure.text);
        }
    }
    // An absent site plan reaches ReadSitePlan as an undefined value.
    if (const QString problem = ReadSitePlan(root.value(QLatin1String("site_plan")), project.Site); !problem.isEmpty())
        fail(QStringLiteral("is damaged: ") + problem);
    project.Extra = unknownMembers(root, TopKeys);
}

// A plan file read in one pass, straight into the project, without a JSON
// document between: the common case of a file as this version writes it.
// Anything else (damage, a member this version does not know, a member
// twice, a value of another type, a camera that fails its checks, a NUL or
// a lone surrogate, a number the general reading might take otherwise)
// gives up, and the file is read the general way, which finds the problem
// and words it. So this reading refuses at least all that the general one
// does, and for what it takes gives the same project.
class FastReader {
public:
    // Keeps raw pointers into text, which must outlive the reader.
    explicit FastReader(QByteArrayView text) : m_at(text.data()), m_end(text.data() + text.size()) { }

    // The whole text must be one object with nothing but blanks after it, and format, version and
    // cameras must all be present. On false the project is left half-filled; ProjectFromJson
    // passes a fresh one and throws it away.
    bool Read(PlanProject& project)
    {
        if (!object([&](std::string_view key) { return topMember(key, project); }))
            return false;
        skipBlanks();
        return m_at == m_end && (m_seen & AllTop) == AllTop;
    }

private:
    // Members of the top object, as bits of m_seen.
    enum : unsigned {
        // Format, Version and Cameras must all be seen; SiteSeen only guards against a second site
        // plan. Info fields and the unit are tracked in m_seenInfo instead.
        Format = 1,
        Version = 2,
        Cameras = 4,
        AllTop = Format | Version | Cameras,
        SiteSeen = 8,
    };

    // Skips JSON's four blank characters and nothing else.
    void skipBlanks()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Skips blanks first, so callers never skip them themselves.
    bool take(char c)
    {
        skipBlanks();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Fails without moving if fewer than word.size() bytes remain or they differ.
    bool literal(std::string_view word)
    {
        skipBlanks();
        if (std::size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool null() { return literal("null"); }

    // An object whose members member reads; member sees the key and reads
    // the value (false: give up). A key twice gives up in member.
    template<typename Member>
    bool object(Member&& member)
    {
        // An empty object is accepted; a trailing comma makes string fail on '}' and gives up.
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        // One buffer serves every key of this object; member gets a view that is valid only until
        // the next key.
        std::string key;
        do {
            if (!string(key) || !take(':') || !member(std::string_view(key)))
                return false;
        } while (take(','));
        return take('}');
    }

    // Marks bit in seen; false when it was there already (a member twice).
    static bool once(unsigned& seen, unsigned bit)
    {
        if (seen & bit)
            return false;
        seen |= bit;
        return true;
    }

    static void appendUtf8(std::string& out, char32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xc0 | (code >> 6));
            out += char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += char(0xe0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else {
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
    }

    // Unlike StrictCheck::hex4, checks each digit, since this text has not been parsed before. It
    // consumes four characters and fails if fewer remain.
    bool hex4(char32_t& code)
    {
        if (m_end - m_at < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *m_at++;
            int v = -1;
            if (h >= '0' && h <= '9')
                v = h - '0';
            else if ((h | 0x20) >= 'a' && (h | 0x20) <= 'f')
                v = (h | 0x20) - 'a' + 10;
            if (v < 0)
                return false;
            code = code * 16 + char32_t(v);
        }
        return true;
    }

    // Whole UTF-8 sequences only: no overlong forms, no surrogates, nothing
    // past U+10FFFF. At m_at, a lead byte of 0x80 or more.
    bool utf8Sequence(std::string& out)
    {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(m_at[i]); };
        const unsigned char lead = byte(0);
        int length = 0;
        unsigned low = 0x80;
        unsigned high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        // The whole sequence must lie before m_end.
        if (m_end - m_at < length)
            return false;
        if (byte(1) < low || byte(1) > high)
            return false;
        // Bytes after the second only need the 10xxxxxx continuation form.
        for (int i = 2; i < length; ++i) {
            if ((byte(i) & 0xc0) != 0x80)
                return false;
        }
        out.append(m_at, std::size_t(length));
        m_at += length;
        return true;
    }

    // Copies runs of plain ASCII in one append and stops for a quote, a backslash, a control byte
    // or a byte of 0x80 or more.
    bool string(std::string& out)
    {
        out.clear();
        if (!take('"'))
            return false;
        for (;;) {
            // Plain characters in one piece.
            const char* from = m_at;
            while (m_at < m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++m_at;
            }
            out.append(from, std::size_t(m_at - from));
            if (m_at == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // A raw control character is not allowed in a JSON string.
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8Sequence(out))
                    return false;
                continue;
            }
            // An escape.
            if (++m_at == m_end)
                return false;
            const char e = *m_at++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                continue;
            case 'b':
                out += '\b';
                continue;
            case 'f':
                out += '\f';
                continue;
            case 'n':
                out += '\n';
                continue;
            case 'r':
                out += '\r';
                continue;
            case 't':
                out += '\t';
                continue;
            case 'u':
                break;
            default:
                return false;
            }
            char32_t code = 0;
            if (!hex4(code) || code == 0 || (code >= 0xdc00 && code <= 0xdfff))
                return false;
            if (code >= 0xd800 && code <= 0xdbff) {
                char32_t second = 0;
                if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                    return false;
                m_at += 2;
                if (!hex4(second) || second < 0xdc00 || second > 0xdfff)
                    return false;
                code = 0x10000 + ((code - 0xd800) << 10) + (second - 0xdc00);
            }
            appendUtf8(out, code);
        }
    }

    // As CameraReader::text: null gives empty text; otherwise the string must be valid, and it is
    // converted from UTF-8.
    bool text(QString& into)
    {
        skipBlanks();
        if (null()) {
            into = QString();
            return true;
        }
        if (!string(m_text))
            return false;
        into = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
        return true;
    }

    // A number as the general reading takes it: a whole number of up to 15
    // digits as that integer, any other within JSON's form as the nearest
    // double (zero without a sign); anything longer gives up.
    bool number(double& value)
    {
        skipBlanks();
        const char* start = m_at;
        const char* p = m_at;
        const auto digits = [&] {
            const char* from = p;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            return p - from;
        };
        if (p < m_end && *p == '-')
            ++p;
        const char* intStart = p;
        const auto intDigits = digits();
        // Refuses "01", a sign with no digits, and a number with no integer part; "0" alone
        // passes.
        if (intDigits == 0 || (*intStart == '0' && intDigits > 1))
            return false;
        bool whole = true;
        if (p < m_end && *p == '.') {
            ++p;
            whole = false;
            if (digits() == 0)
                return false;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            whole = false;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (digits() == 0)
                return false;
        }
        // Longer than 40 characters gives up, leaving such a number to the general reading.
        if (p - start > 40)
            return false;
        if (whole) {
            // 15 digits keep n below 10^15, which fits in int64_t and is exact in a double; "-0"
            // comes out as 0.
            if (intDigits > 15)
                return false;
            std::int64_t n = 0;
            std::from_chars(start, p, n);
            value = double(n);
        } else {
            const auto result = std::from_chars(start, p, value);
            // An overflow such as 1e400 gives result_out_of_range and gives up.
            if (result.ec != std::errc() || result.ptr != p || !std::isfinite(value))
                return false;
            // The general reading keeps a whole number as an integer: -0.0
            // becomes 0.
            if (value == 0)
                value = 0;
        }
        m_at = p;
        return true;
    }

    // A number, or nothing for null.
    bool optionalNumber(std::optional<double>& value)
    {
        // null clears the value, as the general reading's optionalNumber does.
        if (null()) {
            value.reset();
            return true;
        }
        double v = 0;
        if (!number(v))
            return false;
        value = v;
        return true;
    }

    bool topMember(std::string_view key, PlanProject& project)
    {
        if (key == "format") {
            // The format must be text equal to ProjectFormatName; null or a number gives up.
            return once(m_seen, Format) && string(m_text) && m_text == ProjectFormatName;
        }
        if (key == "version") {
            double v = 0;
            // The same checks readProject makes: a whole number from 1 up to ProjectFormatVersion.
            return once(m_seen, Version) && number(v) && v == std::floor(v) && v >= 1 && v <= ProjectFormatVersion;
        }
        for (int f = 0; f < InfoFieldCount; ++f) {
            if (key == InfoKeys[f])
                return once(m_seenInfo, 1u << f) && text(project.Info[InfoField(f)]);
        }
        if (key == "unit") {
            // The unit shares m_seenInfo, at the bit just past the info fields.
            if (!once(m_seenInfo, 1u << InfoFieldCount))
                return false;
            if (null()) {
                project.Unit = LengthUnit::Metre;
                return true;
            }
            if (!string(m_text) || (m_text != "m" && m_text != "ft"))
                return false;
            // After the check above m_text is "m" or "ft".
            project.Unit = m_text == "m" ? LengthUnit::Metre : LengthUnit::Foot;
            return true;
        }
        if (key == "site_plan")
            return once(m_seen, SiteSeen) && readSitePlan(project.Site);
        if (key == "cameras") {
            if (!once(m_seen, Cameras) || !take('['))
                return false;
            if (take(']'))
                return true;
            do {
                // Checked before each camera is added, so MaxProjectCameras + 1 entries give up on
                // the last, and the general reading words the limit.
                if (project.Cameras.size() >= std::size_t(MaxProjectCameras))
                    return false;
                PlanCamera& camera = project.Cameras.emplace_back();
                if (!readCamera(camera))
                    return false;
            } while (take(','));
            return take(']');
        }
        // An unknown member gives up: this reader keeps no Extra, and the general reading does.
        return false;
    }

    bool readCamera(PlanCamera& camera)
    {
        lens::CameraSpec& spec = camera.Spec;
        // Cleared before reading, so members not in the file keep the defaults the general reading
        // also starts from.
        spec = lens::CameraSpec{};
        unsigned seen = 0;
        const bool read = object([&](std::string_view key) {
            for (unsigned k = 0; k < std::size(CameraKeys); ++k) {
                // A known key seen twice gives up; an unknown key matches none and reaches the
                // return false below.
                if (key == CameraKeys[k] && !once(seen, 1u << k))
                    return false;
            }
            if (key == "name")
                return text(camera.Name);
            if (key == "purpose")
                return text(camera.Purpose);
            if (key == "sensor")
                return readSensor(spec.Sensor);
            if (key == "resolution")
                return readResolution(spec.Pixels);
            if (key == "lens")
                return readLens(spec.Lens);
            if (key == "scene_width_m")
                return optionalNumber(spec.SceneWidthM);
            if (key == "distance_m") {
                double d = 0;
                if (!number(d))
                    return false;
                spec.DistanceM = d;
                return true;
            }
            if (key == "mounting")
                return readMounting(spec.Mounting);
            if (key == "place")
                return readPlace(camera.Place);
            return false;
        });
        // Sensor, resolution and distance are required.
        constexpr unsigned required = 1u << 2 | 1u << 3 | 1u << 6;
        // CheckCamera is the same test the general reading applies.
        return read && (seen & required) == required && CheckCamera(camera).isEmpty();
    }

    // Where a camera stands on the site plan, checked as ReadCameraPlace
    // checks it.
    bool readPlace(std::optional<CameraPlace>& place)
    {
        // Cleared first so that a give-up or a null leaves no place behind.
        place.reset();
        if (null())
            return true;
        unsigned seen = 0;
        CameraPlace read;
        const auto within = [&](double& into, double low, double high) {
            return number(into) && into >= low && into <= high;
        };
        const bool ok = object([&](std::string_view key) {
            if (key == "x_m")
                return once(seen, 1) && within(read.Position.X, -MaxSiteCoordinateM, MaxSiteCoordinateM);
            if (key == "y_m")
                return once(seen, 2) && within(read.Position.Y, -MaxSiteCoordinateM, MaxSiteCoordinateM);
            if (key == "azimuth_deg")
                return once(seen, 4) && within(read.AzimuthDeg, -MaxAzimuthDeg, MaxAzimuthDeg);
            if (key == "focal_mm") {
                if (!once(seen, 8))
                    return false;
                if (null())
                    return true;
                double focal = 0;
                // within admits 0, and the > 0 test then refuses it, so the focal length lies
                // above 0 and up to MaxPlaceFocalMm.
                if (!within(focal, 0, MaxPlaceFocalMm) || !(focal > 0))
                    return false;
                read.FocalMm = focal;
                return true;
            }
            return false;
        });
        if (!ok || (seen & 7) != 7)
            return false;
        // Assigned only once the whole object has been read and checked.
        place = read;
        return true;
    }

    // One JSON value skipped, its text in out; what it holds is not looked
    // at here.
    bool skipValue(QByteArrayView& out)
    {
        skipBlanks();
        const char* start = m_at;
        int depth = 0;
        while (m_at < m_end) {
            const char c = *m_at;
            if (c == '"') {
                ++m_at;
                while (m_at < m_end && *m_at != '"')
                    m_at += *m_at == '\\' && m_end - m_at >= 2 ? 2 : 1;
                if (m_at >= m_end)
                    return false;
                ++m_at;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_at;
            } else if (c == '}' || c == ']') {
                // A closing bracket at depth 0 belongs to the enclosing container; it ends the
                // value without being taken.
                if (depth == 0)
                    break;
                --depth;
                ++m_at;
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
                break;
            } else {
                ++m_at;
            }
            // A whole string, or the bracket that closes the outermost container, ends the value.
            if (depth == 0 && (c == '"' || c == '}' || c == ']'))
                break;
        }
        // An empty or unbalanced value gives up.
        if (depth != 0 || m_at == start)
            return false;
        out = QByteArrayView(start, m_at - start);
        return true;
    }

    // The site plan, few members against the cameras: read by the general
    // way from its own text, after the same strict check.
    bool readSitePlan(SitePlan& site)
    {
        QByteArrayView text;
        // The value's own text gets the same StrictCheck the general reading runs over the whole
        // file.
        if (!skipValue(text) || !StrictCheck(text).Problem().isEmpty())
            return false;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &error);
        // A site plan that is null or not an object gives up here, and the general reading judges
        // it.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return false;
        return ReadSitePlan(document.object(), site).isEmpty();
    }

    bool readSensor(lens::SensorSpec& sensor)
    {
        // Reset first, so a null sensor leaves the default, as the general reading does.
        sensor = lens::SensorSpec{};
        if (null())
            return true;
        unsigned seen = 0;
        bool chip = false;
        std::optional<double> width;
        const bool read = object([&](std::string_view key) {
            if (key == "chip") {
                if (!once(seen, 1))
                    return false;
                // A null chip counts as no chip, so a width is then required.
                if (null())
                    return true;
                if (!string(m_text))
                    return false;
                const auto size = lens::ParseChipSize(m_text);
                if (!size)
                    return false;
                sensor.Chip = *size;
                chip = true;
                return true;
            }
            if (key == "width_mm")
                return once(seen, 2) && optionalNumber(width);
            if (key == "height_mm")
                return once(seen, 4) && optionalNumber(sensor.HeightMm);
            return false;
        });
        if (!read)
            return false;
        // A chip size, or else a width; not both.
        if (chip)
            return !width;
        sensor.WidthMm = width;
        return width.has_value();
    }

    bool readResolution(lens::Resolution& pixels)
    {
        unsigned seen = 0;
        // The same range check as CameraReader::pixels.
        const auto whole = [&](std::int32_t& into) {
            double v = 0;
            if (!number(v) || v != std::floor(v) || v < lens::MinPixels || v > lens::MaxPixels)
                return false;
            into = std::int32_t(v);
            return true;
        };
        const bool read = object([&](std::string_view key) {
            if (key == "width")
                return once(seen, 1) && whole(pixels.Width);
            if (key == "height")
                return once(seen, 2) && whole(pixels.Height);
            return false;
        });
        // Both width and height are required.
        return read && seen == 3;
    }

    bool readLens(std::optional<lens::LensSpec>& focal)
    {
        focal.reset();
        if (null())
            return true;
        unsigned seen = 0;
        double low = 0;
        std::optional<double> high;
        const bool read = object([&](std::string_view key) {
            if (key == "min_mm")
                return once(seen, 1) && number(low);
            if (key == "max_mm")
                return once(seen, 2) && optionalNumber(high);
            return false;
        });
        // min_mm is required; max_mm may be absent or null.
        if (!read || !(seen & 1))
            return false;
        // The ends in either order; the file keeps the shorter first.
        focal = lens::LensSpec{std::min(low, high.value_or(low)), std::max(low, high.value_or(low))};
        return true;
    }

    bool readMounting(std::optional<lens::MountingSpec>& mounting)
    {
        mounting.reset();
        if (null())
            return true;
        unsigned seen = 0;
        lens::MountingSpec m;
        std::optional<double> objectHeight;
        const bool read = object([&](std::string_view key) {
            if (key == "height_m")
                return once(seen, 1) && number(m.HeightM);
            if (key == "object_height_m")
                return once(seen, 2) && optionalNumber(objectHeight);
            if (key == "tilt_deg")
                return once(seen, 4) && optionalNumber(m.TiltDeg);
            return false;
        });
        // height_m is required; a missing object height takes lens::DefaultObjectHeightM.
        if (!read || !(seen & 1))
            return false;
        m.ObjectHeightM = objectHeight.value_or(lens::DefaultObjectHeightM);
        mounting = m;
        return true;
    }

    const char* m_at;
    const char* m_end;
    unsigned m_seen = 0;
    unsigned m_seenInfo = 0;
    // Reused by every string read, to save an allocation for each one.
    std::string m_text; // the last string value read
};

// Writes the message only when error is given, and returns false so callers can write return
// failed(...).
bool failed(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Top members each go on their own line, indented by two spaces, and each camera on its own line,
// indented by four. Cameras come last, after any extra members.
QByteArray ProjectToJson(const PlanProject& project)
{
    QByteArray out;
    // Only a capacity hint, about 300 bytes per camera plus 400 for the rest.
    out.reserve(qsizetype(300 * project.Cameras.size() + 400));
    out += "{\n  \"format\": \"";
    out += ProjectFormatName;
    // Version 1 where it reads the same: a plan without a site plan opens
    // in every version of the program.
    const bool site = !project.Site.IsEmpty()
        || std::any_of(project.Cameras.begin(), project.Cameras.end(), [](const PlanCamera& c) { return c.Place; });
    out += "\",\n  \"version\": " + QByteArray::number(site ? ProjectFormatVersion : 1);
    // Every info field is written, even an empty one, as "".
    for (int f = 0; f < InfoFieldCount; ++f) {
        out += ",\n  \"";
        out += InfoKeys[f];
        out += "\": ";
        appendString(out, project.Info[InfoField(f)]);
    }
    out += ",\n  \"unit\": ";
    out += project.Unit == LengthUnit::Foot ? "\"ft\"" : "\"m\"";
    // An empty site plan is left out entirely.
    if (!project.Site.IsEmpty()) {
        out += ",\n  \"site_plan\": ";
        out += SitePlanJson(project.Site);
    }
    for (auto it = project.Extra.begin(); it != project.Extra.end(); ++it) {
        out += ",\n  ";
        appendString(out, it.key());
        out += ": ";
        // Same array-wrapping as appendExtra: "[v]" sliced down to "v".
        const QByteArray value = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
        out += QByteArrayView(value).sliced(1, value.size() - 2);
    }
    out += ",\n  \"cameras\": [";
    for (std::size_t i = 0; i < project.Cameras.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        appendCamera(out, project.Cameras[i]);
    }
    // An empty camera list is written as [].
    out += project.Cameras.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool ProjectFromJson(QByteArrayView bytes, const QString& fileName, PlanProject& project, QString* error)
{
    // The MB figure is whole, by integer division.
    if (bytes.size() > MaxProjectFileBytes) {
        return failed(error,
                      QStringLiteral("%1 is too big for a camera plan: it holds more than %2 MB")
                          .arg(fileName)
                          .arg(MaxProjectFileBytes / (1024 * 1024)));
    }
    // A file of blanks only is reported as empty rather than as broken JSON.
    if (bytes.trimmed().isEmpty())
        return failed(error, QStringLiteral("%1 is empty: it holds no camera plan").arg(fileName));
    {
        // A fresh project, so that a give-up leaves nothing in the caller's project; only success
        // assigns it.
        PlanProject read;
        if (FastReader(bytes).Read(read)) {
            project = std::move(read);
            return true;
        }
    }
    QJsonParseError parseError;
    // The general reading, reached on any give-up of the fast one; it finds the problem and words
    // it.
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return failed(error,
                      QStringLiteral("%1 is damaged or no camera plan: %2 at byte %3")
                          .arg(fileName, parseError.errorString())
                          .arg(parseError.offset + 1));
    }
    if (!document.isObject())
        return failed(error, QStringLiteral("%1 is no camera plan: it holds no JSON object").arg(fileName));
    // StrictCheck relies on the text being valid JSON, so it runs only after the parse succeeded.
    if (const QString problem = StrictCheck(bytes).Problem(); !problem.isEmpty())
        return failed(error, QStringLiteral("%1 is damaged or no camera plan: %2").arg(fileName, problem));
    PlanProject read;
    try {
        readProject(document.object(), read);
    } catch (const Failure& failure) {
        // For example "plan.json is damaged: camera 2 \"Gate\": \"distance_m\" is missing".
        return failed(error, fileName + u' ' + failure.text);
    }
    // Only a project read without fault replaces the caller's.
    project = std::move(read);
    return true;
}

bool ReadProjectFile(const QString& path, PlanProject& project, QString* error)
{
    // A FIFO, a device or a folder is refused at once, never waited on.
    QByteArray bytes;
    QString why;
    // The byte cap is the same one ProjectFromJson applies; NamedReason puts the path into the
    // message.
    if (!shell::ReadRegularFile(path, MaxProjectFileBytes, bytes, &why))
        return failed(error, shell::NamedReason(path, why));
    return ProjectFromJson(bytes, path, project, error);
}

bool WriteProjectFile(const QString& path, const PlanProject& project, QString* error)
{
    // A file that would not open again is not written: the old one stays.
    if (project.Cameras.size() > std::size_t(MaxProjectCameras))
        return failed(error,
                      QStringLiteral("%1 could not be saved: a camera plan holds at most %2 cameras")
                          .arg(path)
                          .arg(MaxProjectCameras));
    const QByteArray bytes = ProjectToJson(project);
    // The same size limit the reader applies.
    if (bytes.size() > MaxProjectFileBytes)
        return failed(error,
                      QStringLiteral("%1 could not be saved: the plan would take more than %2 MB")
                          .arg(path)
                          .arg(MaxProjectFileBytes / (1024 * 1024)));
    QString why;
    // The file is written only after every check above has passed.
    if (!shell::ReplaceFile(path, bytes, &why))
        return failed(error, QStringLiteral("%1 could not be saved: %2").arg(path, why));
    return true;
}

} // namespace planner
