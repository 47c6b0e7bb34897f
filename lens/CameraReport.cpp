/*
 * Turns one evaluated camera into text in two forms. CameraTable first echoes what was given as
 * padded "label text" lines, then collects one Row per quantity with a value for each lens end and
 * pads every column to its widest entry. CameraJson builds each nested object with JsonObject,
 * whose values go in as ready JSON text, and joins them under fixed indentation. Both read only
 * Ends[0] up to EndCount, and the mounting rows and "ground" dereference each end's Ground, which
 * Evaluate fills only when a mounting is given.
 */
#include "lens/CameraReport.h"

#include "lens/LensText.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace lens {

namespace {

// Indexed by a rating's value, so the order here follows the values of TScenarioRating.
constexpr const char* RatingWords[] = {"red", "yellow", "green"};
// Both lists are indexed by the same scenario index, so the JSON key and the table caption of a
// scenario sit at the same position.
constexpr const char* ScenarioKeys[ScenarioCount] = {"group", "person", "face", "details", "plate"};
constexpr const char* ScenarioCaptions[ScenarioCount] = {"Group of people", "Detect single person", "Recognize a face",
                                                         "High details", "Read a licence plate"};

// A negative value that rounds to zero would print as "-0.00" (e.g. -0.001 at 2 decimals); the
// minus is dropped when only zeros and the mark follow it. The fallback form keeps at most 6
// significant digits.
std::string fixed(double value, int decimals)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) // too many digits for the fixed form
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string out(buffer, result.ptr);
    if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos)
        out.erase(0, 1);
    return out;
}

// The shortest text that reads back as the same double: 4, 1.7, 2.8.
std::string shortest(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Characters on a terminal: UTF-8 continuation bytes take no room.
std::size_t shownWidth(const std::string& text)
{
    // Counts every byte that is not 10xxxxxx: the degree sign, bytes C2 B0, counts as one
    // character, so "°" has width 1.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Pads with blanks on the left when right is set, else on the right; text already wider than width
// comes back whole, never cut.
std::string padded(const std::string& text, std::size_t width, bool right)
{
    const std::size_t shown = shownWidth(text);
    const std::string blanks(shown < width ? width - shown : 0, ' ');
    return right ? blanks + text : text + blanks;
}

// An absent value prints as the given word, such as "horizon" or "none", instead of a number.
std::string orWord(const std::optional<double>& value, int decimals, const char* word)
{
    return value ? fixed(*value, decimals) : std::string(word);
}

// One table line; values holds one entry per lens end, in the order of view.Ends.
struct Row {
    std::string label;
    std::string unit;
    std::vector<std::string> values;
};

// A column heading for a given lens, e.g. 2.8 gives "2.8 mm".
std::string focalHeading(double focal)
{
    return shortest(focal) + " mm";
}

} // namespace

std::string CameraTable(const CameraSpec& spec, const CameraView& view)
{
    std::string out;
    // Labels are padded to 12 characters, so "Resolution" (10 characters) is followed by two
    // blanks before its text.
    const auto given = [&](const char* what, const std::string& text) { out += padded(what, 12, false) + text + '\n'; };
    std::string sensor = fixed(view.SensorWidthMm, 2) + " x " + fixed(view.SensorHeightMm, 2) + " mm";
    // Only a sensor taken from a chip size names the chip; a datasheet width shows the millimetres
    // alone.
    if (!spec.Sensor.WidthMm)
        sensor = ChipSizeName(spec.Sensor.Chip) + " chip, " + sensor;
    given("Sensor", sensor);
    given("Resolution", ResolutionText(spec.Pixels) + " pixels");
    if (spec.Lens) {
        // The ends are ordered here, so "12-2.8" given reads "2.8-12 mm zoom".
        const double lo = std::min(spec.Lens->MinMm, spec.Lens->MaxMm);
        const double hi = std::max(spec.Lens->MinMm, spec.Lens->MaxMm);
        given("Lens", lo == hi ? shortest(lo) + " mm" : shortest(lo) + "-" + shortest(hi) + " mm zoom");
    } else {
        // Without a lens the other two inputs, the distance and the scene width, are both given,
        // so SceneWidthM holds a value here.
        given("Lens", "the focal length for a scene " + shortest(*spec.SceneWidthM) + " m wide");
    }
    if (spec.DistanceM)
        given("Distance", shortest(*spec.DistanceM) + (spec.Mounting ? " m from the mast" : " m"));
    else
        given("Distance", "what a scene " + shortest(*spec.SceneWidthM) + " m wide needs");
    if (spec.Mounting) {
        const MountingSpec& m = *spec.Mounting;
        std::string text = "camera " + shortest(m.HeightM) + " m high, object " + shortest(m.ObjectHeightM)
            + " m high, ";
        // A negative tilt points up and is shown as a positive angle: -10 reads "tilted 10° up".
        if (!m.TiltDeg)
            text += "aimed at the object";
        else if (*m.TiltDeg < 0)
            text += "tilted " + shortest(-*m.TiltDeg) + "\u00B0 up";
        else
            text += "tilted " + shortest(*m.TiltDeg) + "\u00B0 down";
        given("Mounting", text);
    }

    std::vector<Row> rows;
    // value is called once per lens end, so every row has exactly EndCount entries, in the same
    // order as the headings.
    const auto add = [&](std::string label, std::string unit, auto value) {
        Row row{std::move(label), std::move(unit), {}};
        for (int e = 0; e < view.EndCount; ++e)
            row.values.push_back(value(view.Ends[e]));
        rows.push_back(std::move(row));
    };
    const bool mounted = spec.Mounting.has_value();
    add("Focal length", "mm", [](const LensEnd& e) { return fixed(e.FocalMm, 2); });
    add("Distance", "m", [](const LensEnd& e) { return fixed(e.DistanceM, 2); });
    if (mounted)
        add("Slant distance", "m", [](const LensEnd& e) { return fixed(e.SlantM, 2); });
    add("Scene width", "m", [](const LensEnd& e) { return fixed(e.SceneWidthM, 2); });
    add("Scene height", "m", [](const LensEnd& e) { return fixed(e.SceneHeightM, 2); });
    add("Horizontal angle", "\u00B0", [](const LensEnd& e) { return fixed(e.HorizontalAngleDeg, 1); });
    add("Vertical angle", "\u00B0", [](const LensEnd& e) { return fixed(e.VerticalAngleDeg, 1); });
    add("Pixel density", "pix/m", [](const LensEnd& e) { return std::to_string(e.PixelPerMeter); });
    for (int s = 0; s < ScenarioCount; ++s)
        add(ScenarioCaptions[s], "", [s](const LensEnd& e) { return std::string(RatingWords[e.Ratings[s]]); });
    if (mounted) {
        // These rows dereference Ground, which every end has when a mounting is given.
        add("Tilt", "\u00B0", [](const LensEnd& e) { return fixed(e.Ground->TiltDeg, 1); });
        add("Object in the picture", "",
            [](const LensEnd& e) { return std::string(e.Ground->ObjectInView ? "yes" : "no"); });
        add("Blind zone up to", "m", [](const LensEnd& e) { return orWord(e.Ground->BlindM, 2, "horizon"); });
        add("Far edge", "m", [](const LensEnd& e) { return orWord(e.Ground->FarM, 2, "horizon"); });
    }
    const char* levelCaptions[DoriLevelCount] = {"Detect", "Observe", "Recognise", "Identify"};
    for (int l = 0; l < DoriLevelCount; ++l) {
        // The label carries the level's density, e.g. "Observe (62.5 pix/m) up to"; a level never
        // reached shows "none".
        add(std::string(levelCaptions[l]) + " (" + shortest(DoriPixelsPerMeter[l]) + " pix/m) up to", "m",
            [l](const LensEnd& e) { return orWord(e.Dori[l].DistanceM, 2, "none"); });
    }
    for (int l = 0; l < DoriLevelCount; ++l) {
        add("Focal length to " + std::string(DoriNames[l]), "mm",
            [l](const LensEnd& e) { return fixed(e.Dori[l].FocalMm, 2); });
    }

    std::vector<std::string> headings;
    for (int e = 0; e < view.EndCount; ++e)
        headings.push_back(spec.Lens ? focalHeading(view.Ends[e].FocalMm) : std::string("required"));
    std::size_t labelWidth = 0;
    std::size_t unitWidth = 0;
    // Value columns are never narrower than 8 characters, even when every value and heading is
    // shorter.
    std::size_t valueWidth = 8;
    for (const Row& row : rows) {
        labelWidth = std::max(labelWidth, shownWidth(row.label));
        unitWidth = std::max(unitWidth, shownWidth(row.unit));
        for (const std::string& v : row.values)
            valueWidth = std::max(valueWidth, shownWidth(v));
    }
    for (const std::string& h : headings)
        valueWidth = std::max(valueWidth, shownWidth(h));
    // Blanks as wide as the label, its two blanks and the unit column, so each heading stands over
    // its value column.
    out += '\n' + std::string(labelWidth + 2 + unitWidth, ' ');
    for (const std::string& h : headings)
        out += "  " + padded(h, valueWidth, true);
    out += '\n';
    for (const Row& row : rows) {
        // The label is left-aligned and followed by two blanks, the unit right-aligned, and each
        // value right-aligned after two blanks of its own.
        out += padded(row.label, labelWidth + 2, false) + padded(row.unit, unitWidth, true);
        for (const std::string& v : row.values)
            out += "  " + padded(v, valueWidth, true);
        out += '\n';
    }
    return out;
}

namespace {

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string jsonNumber(const std::optional<double>& value)
{
    // The shortest text that reads back as the same double, so every number keeps full precision;
    // an absent value is null.
    return value ? shortest(*value) : std::string("null");
}

// "key": value pairs of one object, in the order written.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string value)
    {
        // The first pair opens the brace and later ones are joined by ", "; value is written raw,
        // so it must already be JSON: a number, a jsonString, "null", "true" or an object's text.
        m_text += m_text.empty() ? "{" : ", ";
        m_text += jsonString(key) + ": " + value;
        return *this;
    }
    JsonObject& number(std::string_view key, const std::optional<double>& value) { return add(key, jsonNumber(value)); }
    // An object with no pairs still reads as "{}".
    std::string text() const { return m_text.empty() ? "{}" : m_text + '}'; }

private:
    std::string m_text;
};

} // namespace

std::string CameraJson(const CameraSpec& spec, const CameraView& view)
{
    JsonObject sensor;
    // A datasheet width leaves the chip as JSON null; the raw "null" text is written as the value.
    sensor.add("chip", spec.Sensor.WidthMm ? "null" : jsonString(ChipSizeName(spec.Sensor.Chip)))
        .number("width_mm", view.SensorWidthMm)
        .number("height_mm", view.SensorHeightMm);
    JsonObject resolution;
    resolution.add("width", std::to_string(spec.Pixels.Width)).add("height", std::to_string(spec.Pixels.Height));
    std::string lens = "null";
    if (spec.Lens)
        lens = JsonObject()
                   .number("min_mm", std::min(spec.Lens->MinMm, spec.Lens->MaxMm))
                   .number("max_mm", std::max(spec.Lens->MinMm, spec.Lens->MaxMm))
                   .text();
    std::string mounting = "null";
    if (spec.Mounting) {
        mounting = JsonObject()
                       .number("height_m", spec.Mounting->HeightM)
                       .number("object_height_m", spec.Mounting->ObjectHeightM)
                       .number("tilt_deg", spec.Mounting->TiltDeg)
                       .text();
    }
    std::string ends = "[";
    for (int e = 0; e < view.EndCount; ++e) {
        const LensEnd& end = view.Ends[e];
        JsonObject ratings;
        for (int s = 0; s < ScenarioCount; ++s)
            ratings.add(ScenarioKeys[s], jsonString(RatingWords[end.Ratings[s]]));
        std::string ground = "null";
        if (end.Ground) {
            ground = JsonObject()
                         .number("tilt_deg", end.Ground->TiltDeg)
                         .number("lower_edge_deg", end.Ground->LowerEdgeDeg)
                         .number("upper_edge_deg", end.Ground->UpperEdgeDeg)
                         .number("blind_m", end.Ground->BlindM)
                         .number("far_m", end.Ground->FarM)
                         .add("object_in_view", end.Ground->ObjectInView ? "true" : "false")
                         .text();
        }
        JsonObject dori;
        for (int l = 0; l < DoriLevelCount; ++l) {
            dori.add(DoriNames[l],
                     JsonObject()
                         .number("px_per_m", DoriPixelsPerMeter[l])
                         .number("slant_m", end.Dori[l].SlantM)
                         .number("distance_m", end.Dori[l].DistanceM)
                         .number("focal_mm", end.Dori[l].FocalMm)
                         .text());
        }
        const std::string object = JsonObject()
                                       .number("focal_mm", end.FocalMm)
                                       .number("distance_m", end.DistanceM)
                                       .number("slant_m", end.SlantM)
                                       .number("scene_width_m", end.SceneWidthM)
                                       .number("scene_height_m", end.SceneHeightM)
                                       .number("horizontal_angle_deg", end.HorizontalAngleDeg)
                                       .number("vertical_angle_deg", end.VerticalAngleDeg)
                                       .add("density_px_per_m", std::to_string(end.PixelPerMeter))
                                       .add("ratings", ratings.text())
                                       .add("ground", ground)
                                       .add("dori", dori.text())
                                       .text();
        // Each end sits on its own line, indented four spaces; ends after the first are preceded
        // by a comma.
        ends += std::string(e > 0 ? ",\n" : "\n") + "    " + object;
    }
    ends += "\n  ]";
    // The top-level keys go one per line with two spaces of indent, and the whole text ends with a
    // newline.
    std::string out = "{\n";
    out += "  \"sensor\": " + sensor.text() + ",\n";
    out += "  \"resolution\": " + resolution.text() + ",\n";
    out += "  \"lens\": " + lens + ",\n";
    out += "  \"distance_m\": " + jsonNumber(spec.DistanceM) + ",\n";
    out += "  \"scene_width_m\": " + jsonNumber(spec.SceneWidthM) + ",\n";
    out += "  \"mounting\": " + mounting + ",\n";
    out += "  \"ends\": " + ends + "\n}\n";
    return out;
}

} // namespace lens
