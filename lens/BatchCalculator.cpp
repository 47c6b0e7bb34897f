#include "lens/BatchCalculator.h"

#include "lens/Csv.h"
#include "lens/VizaDaziulate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace lens {

namespace {

enum Column {
    ChipColumn,
    ResolutionColumn,
    DistanceColumn,
    WidthColumn,
    FocalColumn,
    ColumnCount
};
constexpr std::array<const char*, ColumnCount> ColumnNames = {"chip", "resolution", "distance", "width", "focal"};
constexpr const char* const RatingWords[] = {"red", "yellow", "green"};
// A value quoted in an error message is cut to this length.
constexpr std::size_t QuoteLength = 40;
// A header without any known column is shown with at most this many.
constexpr std::size_t ShownColumns = 8;

// The lengths the window takes, in metres: its fields' ranges.
struct Range {
    double minimum, maximum;
};
constexpr Range DistanceRange{1, 999};
constexpr Range WidthRange{1, 100};

// How a file separates its fields, and the decimal mark that goes with it:
// spreadsheets that separate by semicolons write decimal commas; tabs come
// from either kind.
struct Dialect {
    char separator;
    const char* name; // "a <name> file"
    const char* plural; // "split at <plural>"
    enum Mark {
        Dot,
        Comma,
        Either
    } mark;
};
constexpr Dialect Dialects[] = {
    {',', "comma-separated", "commas", Dialect::Dot},
    {';', "semicolon-separated", "semicolons", Dialect::Comma},
    {'\t', "tab-separated", "tabs", Dialect::Either},
};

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

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 text (without its byte-order mark) as UTF-8.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian, std::size_t offset, std::string& why)
{
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    const auto damaged = [&](std::size_t at, const char* what) {
        why = "the file is UTF-16 text, damaged at byte " + std::to_string(offset + at + 1) + ": " + what;
        return std::nullopt;
    };
    if (bytes.size() % 2 != 0)
        return damaged(bytes.size() - 1, "it ends in half a character");
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF)
            return damaged(i, "a character's second half without its first");
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF)
                return damaged(i, "a character's first half without its second");
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

// The file's text in UTF-8: as it is, or converted from UTF-16, which some
// spreadsheets save as "Unicode text" (with a byte-order mark, or without
// one: then a header of plain letters shows every other byte as zero).
// False when the file cannot be read as text.
bool asUtf8(std::string_view& text, std::string& converted, std::string& why)
{
    const auto starts = [&](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
    using namespace std::literals;
    std::optional<std::string> utf8;
    if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv)) {
        why = "the file is UTF-32 text, which is not read: save it as CSV in UTF-8, or as Unicode text";
        return false;
    }
    if (starts("\xFF\xFE"))
        utf8 = fromUtf16(text.substr(2), false, 2, why);
    else if (starts("\xFE\xFF"))
        utf8 = fromUtf16(text.substr(2), true, 2, why);
    else if (text.size() >= 2 && text[0] != 0 && text[1] == 0)
        utf8 = fromUtf16(text, false, 0, why);
    else if (text.size() >= 2 && text[0] == 0 && text[1] != 0)
        utf8 = fromUtf16(text, true, 0, why);
    else
        return true;
    if (!utf8)
        return false;
    converted = std::move(*utf8);
    text = converted;
    return true;
}

// The chip size as the window names it, the inch sign optional.
std::optional<TCameraChipSize> parseChip(std::string_view text)
{
    std::string_view s = trimmed(text);
    for (std::string_view sign : {"\"", "\xE2\x80\xB3" /* double prime */, "\xE2\x80\x9D" /* closing quote */, "''"}) {
        if (s.size() >= sign.size() && s.substr(s.size() - sign.size()) == sign) {
            s = trimmed(s.substr(0, s.size() - sign.size()));
            break;
        }
    }
    if (s.empty())
        return std::nullopt;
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

bool allDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a number with one mark (dot or comma) at mark could as well be
// meant with that mark separating thousands: "1.000" is 1 or 1000.
bool readsAsThousands(std::string_view s, std::size_t mark)
{
    const std::string_view whole = s.substr(0, mark);
    const std::string_view rest = s.substr(mark + 1);
    return allDigits(whole) && whole.size() <= 3 && whole[0] != '0' && rest.size() == 3 && allDigits(rest);
}

// A number with the dialect's decimal mark. A mark that may as well
// separate thousands ("1.000" where the decimal mark is the comma, or with
// tabs, where either mark is taken) is neither reading: an error.
std::optional<double> parseNumber(std::string_view text, const Dialect& dialect, std::string& why)
{
    const std::string_view s = trimmed(text);
    if (s.empty()) {
        why = "is empty";
        return std::nullopt;
    }
    const auto notANumber = [&](const std::string& because) {
        why = quoted(s) + " is not a number" + because;
        return std::nullopt;
    };
    // The text itself, or a copy with a decimal comma made a dot.
    std::string withDot;
    std::string_view number = s;
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '.' && s[i] != ',')
            continue;
        if (at != std::string_view::npos)
            return notANumber(": numbers are written without thousands separators");
        at = i;
    }
    if (at != std::string_view::npos) {
        const bool foreign = (dialect.mark == Dialect::Dot && s[at] == ',')
            || (dialect.mark == Dialect::Comma && s[at] == '.');
        if ((foreign || dialect.mark == Dialect::Either) && readsAsThousands(s, at)) {
            std::string fraction(s.substr(at + 1));
            while (!fraction.empty() && fraction.back() == '0')
                fraction.pop_back();
            const char mark = dialect.mark == Dialect::Dot ? '.' : dialect.mark == Dialect::Comma ? ',' : s[at];
            const std::string whole(s.substr(0, at));
            const std::string asDecimal = fraction.empty() ? whole : whole + mark + fraction;
            const std::string asThousands = whole + std::string(s.substr(at + 1));
            why = quoted(s) + " can be read as " + asDecimal + " or as " + asThousands + ": write " + asDecimal + " or "
                + asThousands;
            return std::nullopt;
        }
        if (foreign) {
            return notANumber(std::string(": in a ") + dialect.name + " file the decimal mark is the "
                              + (dialect.mark == Dialect::Comma ? "comma" : "dot"));
        }
        if (s[at] == ',') {
            withDot = s;
            withDot[at] = '.';
            number = withDot;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        why = quoted(s) + " is out of range";
        return std::nullopt;
    }
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return notANumber("");
    return value;
}

std::string fixed(double value, int decimals, const Dialect& dialect)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) // too many digits for the fixed form
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string out = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
    if (dialect.mark == Dialect::Comma) {
        if (const auto dot = out.find('.'); dot != std::string::npos)
            out[dot] = ',';
    }
    return out;
}

Range rangeOf(int column)
{
    return column == DistanceColumn ? DistanceRange : WidthRange;
}

bool within(double value, Range range)
{
    return value >= range.minimum && value <= range.maximum;
}

std::string metres(Range range)
{
    return fixed(range.minimum, 0, Dialects[0]) + " to " + fixed(range.maximum, 0, Dialects[0]) + " m";
}

// The header read with each separator; the one that names the most known
// columns wins, then the one that splits it into the most fields, then the
// comma.
const Dialect& detectDialect(std::string_view text)
{
    const Dialect* best = &Dialects[0];
    std::size_t bestKnown = 0;
    std::size_t bestFields = 0;
    for (const Dialect& d : Dialects) {
        csv::Reader reader(text, d.separator);
        csv::Record header;
        if (!reader.Next(header))
            break;
        std::size_t known = 0;
        for (const std::string& field : header.fields) {
            const std::string name = lower(trimmed(field));
            for (const char* column : ColumnNames)
                known += name == column;
        }
        if (known > bestKnown || (known == bestKnown && header.fields.size() > bestFields)) {
            best = &d;
            bestKnown = known;
            bestFields = header.fields.size();
        }
    }
    return *best;
}

} // namespace

BatchSummary RunBatch(std::string_view input, std::string& output, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error)
{
    BatchSummary summary;
    auto report = [&](std::int64_t line, const std::string& text) {
        error(sourceName + ':' + std::to_string(line) + ": " + text);
    };
    std::string why;
    std::string_view content = input;
    std::string converted;
    if (!asUtf8(content, converted, why)) {
        error(sourceName + ": " + why);
        summary.unusable = true;
        return summary;
    }
    const Dialect& dialect = detectDialect(content);
    summary.separator = dialect.separator;
    csv::Reader reader(content, dialect.separator);
    csv::Record header;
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
    if (std::all_of(at.begin(), at.end(), [](int i) { return i < 0; })) {
        std::string found;
        for (std::size_t i = 0; i < header.fields.size() && i < ShownColumns; ++i)
            found += (i > 0 ? ", " : "") + quoted(trimmed(header.fields[i]));
        if (header.fields.size() > ShownColumns)
            found += " and " + std::to_string(header.fields.size() - ShownColumns) + " more";
        report(header.line,
               std::string("the header names none of the columns chip, resolution, distance, width and focal; split "
                           "at ")
                   + dialect.plural + ", it has the column" + (header.fields.size() == 1 ? " " : "s ") + found);
        summary.unusable = true;
        return summary;
    }
    for (int c : {ChipColumn, ResolutionColumn}) {
        if (at[c] < 0) {
            report(header.line, std::string("the header has no column \"") + ColumnNames[c] + '"');
            summary.unusable = true;
        }
    }
    const int given = (at[DistanceColumn] >= 0) + (at[WidthColumn] >= 0) + (at[FocalColumn] >= 0);
    if (given != 2) {
        report(header.line,
               "the header must name two of the columns distance, width and focal; it names " + std::to_string(given));
        summary.unusable = true;
    }
    if (summary.unusable)
        return summary;

    std::vector<std::string> out = header.fields;
    for (const char* name :
         {"focal", "distance", "width", "angle", "density", "group", "person", "face", "details", "plate"})
        out.emplace_back(name);
    csv::AppendRecord(output, out, dialect.separator);

    const TVizaDaziulate model;
    csv::Record row;
    while (reader.Next(row)) {
        ++summary.rows;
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
        std::array<double, ColumnCount> value{};
        bool bad = false;
        for (int c : {DistanceColumn, WidthColumn, FocalColumn}) {
            if (at[c] < 0)
                continue;
            const auto v = parseNumber(row.fields[at[c]], dialect, why);
            if (!v) {
                fail(at[c], why);
                bad = true;
                break;
            }
            if (c == FocalColumn && !(*v > 0)) {
                fail(at[c], quoted(trimmed(row.fields[at[c]])) + " is not greater than 0");
                bad = true;
                break;
            }
            if (c != FocalColumn && !within(*v, rangeOf(c))) {
                fail(at[c], quoted(trimmed(row.fields[at[c]])) + " is outside the window's " + metres(rangeOf(c)));
                bad = true;
                break;
            }
            value[c] = *v;
        }
        if (bad)
            continue;

        TVizaDaziResult r;
        int computed = FocalColumn;
        if (at[FocalColumn] < 0) {
            r = model.getObjectiveSize(*chip, *resolution, value[DistanceColumn], value[WidthColumn]);
        } else if (at[WidthColumn] < 0) {
            r = model.getSceneWidth(*chip, *resolution, value[FocalColumn], value[DistanceColumn]);
            computed = WidthColumn;
        } else {
            r = model.getDistanceMeter(*chip, *resolution, value[FocalColumn], value[WidthColumn]);
            computed = DistanceColumn;
        }
        value[computed] = r.Value;
        if (!std::isfinite(r.Value) || !std::isfinite(r.Angle)) {
            fail(-1, "the result is out of range");
            continue;
        }
        // A focal length that makes the other length one the window would
        // not take gives no result either.
        if (computed != FocalColumn && !within(r.Value, rangeOf(computed))) {
            fail(-1,
                 std::string("the ") + ColumnNames[computed] + " this focal length gives, " + fixed(r.Value, 2, dialect)
                     + " m, is outside the window's " + metres(rangeOf(computed)));
            continue;
        }

        out = row.fields;
        out.push_back(fixed(value[FocalColumn], 2, dialect));
        out.push_back(fixed(value[DistanceColumn], 2, dialect));
        out.push_back(fixed(value[WidthColumn], 2, dialect));
        out.push_back(fixed(r.Angle, 1, dialect));
        out.push_back(std::to_string(r.PixelPerMeter));
        for (int s = 0; s < ScenarioCount; ++s)
            out.emplace_back(RatingWords[RateScenario(TScenario(s), r.PixelPerMeter)]);
        csv::AppendRecord(output, out, dialect.separator);
    }
    return summary;
}

} // namespace lens
