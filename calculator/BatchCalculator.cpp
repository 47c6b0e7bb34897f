/*
 * Turns a CSV of camera settings into a CSV of results, one output row per usable input row. The
 * header must name chip and resolution and exactly two of distance, width and focal; names are
 * trimmed and lowercased, and unknown columns are copied through. For each row, the chip,
 * resolution and two lengths are parsed, and TVizaDaziulate computes the third length, the angle
 * and the density. The row is then written with those values and one rating word per scenario.
 * Problems go to the error callback as "source:line: text"; a bad header stops everything, while a
 * bad row is counted and skipped.
 */
#include "calculator/BatchCalculator.h"

#include "calculator/Csv.h"
#include "calculator/VizaDaziulate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace lens {

namespace {

// Indexes into at and value in RunBatch; the order matches ColumnNames.
enum Column {
    ChipColumn,
    ResolutionColumn,
    DistanceColumn,
    WidthColumn,
    FocalColumn,
    ColumnCount
};
constexpr std::array<const char*, ColumnCount> ColumnNames = {"chip", "resolution", "distance", "width", "focal"};
// Indexed by what RateScenario returns for a scenario and density.
constexpr const char* const RatingWords[] = {"red", "yellow", "green"};
// A value quoted in an error message is cut to this length.
constexpr std::size_t QuoteLength = 40;

// Only spaces and tabs count as blanks; an all-blank value gives an empty view.
std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

std::string quoted(std::string_view s)
{
    std::string out = "\"";
    out += s.substr(0, QuoteLength);
    if (s.size() > QuoteLength)
        out += "...";
    return out + '"';
}

// The chip size as the window names it, the inch sign optional.
std::optional<TCameraChipSize> parseChip(std::string_view text)
{
    std::string_view s = trimmed(text);
    // Only the first sign that ends the text is removed, and the rest is trimmed again, so a space
    // before the sign still matches.
    for (std::string_view sign : {"\"", "\xE2\x80\xB3" /* double prime */, "\xE2\x80\x9D" /* closing quote */, "''"}) {
        if (s.size() >= sign.size() && s.substr(s.size() - sign.size()) == sign) {
            s = trimmed(s.substr(0, s.size() - sign.size()));
            break;
        }
    }
    if (s.empty())
        return std::nullopt;
    // Starts at 1, so chip size 0 is never accepted; each name is compared without its last
    // character.
    for (int c = 1; c < ChipSizeCount; ++c) {
        std::string name = ChipSizeName(TCameraChipSize(c));
        name.pop_back(); // the inch sign
        if (name == s)
            return TCameraChipSize(c);
    }
    return std::nullopt;
}

std::optional<TLensResolution> parseResolution(std::string_view text)
{
    std::string s;
    // Spaces are dropped inside the value as well, so "1920 X 1080" becomes "1920x1080" before the
    // exact comparison with each ResolutionName.
    for (const char c : lower(trimmed(text))) {
        if (c != ' ')
            s += c;
    }
    // "1920×1080" with the multiplication sign as well.
    if (const auto times = s.find("\xC3\x97"); times != std::string::npos)
        s.replace(times, 2, "x");
    for (int r = 0; r < LensResolutionCount; ++r) {
        if (ResolutionName(TLensResolution(r)) == s)
            return TLensResolution(r);
    }
    return std::nullopt;
}

// A length: a finite number greater than zero, with a dot for decimals.
std::optional<double> parseLength(std::string_view text, std::string& why)
{
    const std::string_view s = trimmed(text);
    if (s.empty()) {
        why = "is empty";
        return std::nullopt;
    }
    double value = 0;
    // from_chars accepts no leading plus sign, comma or trailing text: "12,5" is not a number.
    // "nan" parses but fails isfinite. "0" and "-3" fail the next test.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        why = quoted(s) + " is not a number";
        return std::nullopt;
    }
    if (!(value > 0)) {
        why = quoted(s) + " is not greater than 0";
        return std::nullopt;
    }
    return value;
}

std::string fixed(double value, int decimals)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // fixed(3.14159, 2) gives "3.14"; an empty string when to_chars fails.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

BatchSummary RunBatch(std::string_view input, std::string& output, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error)
{
    BatchSummary summary;
    csv::Reader reader(input);
    csv::Record header;
    // Every message is prefixed with the source name and a line number, such as "cams.csv:4: ...".
    auto report = [&](std::int64_t line, const std::string& text) {
        error(sourceName + ':' + std::to_string(line) + ": " + text);
    };
    // The header faults return before anything is written to output.
    if (!reader.Next(header)) {
        report(1, "the file is empty: a header row naming the columns is needed");
        summary.unusable = true;
        return summary;
    }
    if (!header.error.empty()) {
        report(header.line, header.error);
        summary.unusable = true;
        return summary;
    }

    // at holds each known column's index, or -1. A repeated name is reported and the later index
    // kept; scanning goes on so every header fault is reported before returning.
    std::array<int, ColumnCount> at;
    at.fill(-1);
    for (int i = 0; i < int(header.fields.size()); ++i) {
        const std::string name = lower(trimmed(header.fields[i]));
        for (int c = 0; c < ColumnCount; ++c) {
            if (name != ColumnNames[c])
                continue;
            if (at[c] >= 0) {
                report(header.line, "column " + std::to_string(i + 1) + " (" + ColumnNames[c] + ") is named twice");
                summary.unusable = true;
            }
            at[c] = i;
        }
    }
    for (int c : {ChipColumn, ResolutionColumn}) {
        if (at[c] < 0) {
            report(header.line, std::string("the header has no column \"") + ColumnNames[c] + '"');
            summary.unusable = true;
        }
    }
    // Exactly two are needed because the third is computed: distance and width given means focal
    // is computed.
    const int given = (at[DistanceColumn] >= 0) + (at[WidthColumn] >= 0) + (at[FocalColumn] >= 0);
    if (given != 2) {
        report(header.line,
               "the header must name two of the columns distance, width and focal; it names " + std::to_string(given));
        summary.unusable = true;
    }
    if (summary.unusable)
        return summary;

    // The input header is copied as it is, then ten names follow; focal, distance and width appear
    // again even when given.
    std::vector<std::string> out = header.fields;
    for (const char* name :
         {"focal", "distance", "width", "angle", "density", "group", "person", "face", "details", "plate"})
        out.emplace_back(name);
    csv::AppendRecord(output, out);

    const TVizaDaziulate model;
    csv::Record row;
    while (reader.Next(row)) {
        ++summary.rows;
        // Column -1 is for faults of the whole row; otherwise the column is named by its number
        // from 1 and its trimmed header text.
        auto fail = [&](int column, const std::string& text) {
            ++summary.failed;
            if (column < 0)
                report(row.line, text);
            else
                report(row.line,
                       "column " + std::to_string(column + 1) + " (" + std::string(trimmed(header.fields[column]))
                           + "): " + text);
        };
        if (!row.error.empty()) {
            fail(-1, row.error);
            continue;
        }
        // An equal count also keeps every index in at inside row.fields.
        if (row.fields.size() != header.fields.size()) {
            fail(-1,
                 "the row has " + std::to_string(row.fields.size()) + " columns, the header "
                     + std::to_string(header.fields.size()));
            continue;
        }
        const auto chip = parseChip(row.fields[at[ChipColumn]]);
        if (!chip) {
            fail(at[ChipColumn], "unknown chip size " + quoted(trimmed(row.fields[at[ChipColumn]])));
            continue;
        }
        const auto resolution = parseResolution(row.fields[at[ResolutionColumn]]);
        if (!resolution) {
            fail(at[ResolutionColumn], "unknown resolution " + quoted(trimmed(row.fields[at[ResolutionColumn]])));
            continue;
        }
        // The computed length is filled in from r.Value.
        std::array<double, ColumnCount> value{};
        bool bad = false;
        for (int c : {DistanceColumn, WidthColumn, FocalColumn}) {
            if (at[c] < 0)
                continue;
            std::string why;
            const auto v = parseLength(row.fields[at[c]], why);
            if (!v) {
                fail(at[c], why);
                bad = true;
                break;
            }
            value[c] = *v;
        }
        if (bad)
            continue;

        TVizaDaziResult r;
        // The missing column chooses the model call.
        if (at[FocalColumn] < 0) {
            r = model.getObjectiveSize(*chip, *resolution, value[DistanceColumn], value[WidthColumn]);
            value[FocalColumn] = r.Value;
        } else if (at[WidthColumn] < 0) {
            r = model.getSceneWidth(*chip, *resolution, value[FocalColumn], value[DistanceColumn]);
            value[WidthColumn] = r.Value;
        } else {
            r = model.getDistanceMeter(*chip, *resolution, value[FocalColumn], value[WidthColumn]);
            value[DistanceColumn] = r.Value;
        }
        // Non-finite results and magnitudes of 1e15 or more fail the row instead of being written.
        if (!std::isfinite(r.Value) || !std::isfinite(r.Angle) || std::fabs(r.Value) >= 1e15) {
            fail(-1, "the result is out of range");
            continue;
        }

        // The input fields come first, then focal, distance and width with two decimals, the angle
        // with one, the density, and a rating word for each scenario.
        out = row.fields;
        out.push_back(fixed(value[FocalColumn], 2));
        out.push_back(fixed(value[DistanceColumn], 2));
        out.push_back(fixed(value[WidthColumn], 2));
        out.push_back(fixed(r.Angle, 1));
        out.push_back(std::to_string(r.PixelPerMeter));
        for (int s = 0; s < ScenarioCount; ++s)
            out.emplace_back(RatingWords[RateScenario(TScenario(s), r.PixelPerMeter)]);
        csv::AppendRecord(output, out);
    }
    // rows counts every data row read; failed counts those not written.
    return summary;
}

} // namespace lens
