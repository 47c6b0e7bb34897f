#include "lens/BatchCalculator.h"

#include "lens/CameraGeometry.h"
#include "lens/Csv.h"
#include "lens/LensText.h"
#include "lens/VizaDaziulate.h"
#include "utilities/EscapeText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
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
    // Where the camera hangs and a datasheet's sensor: optional.
    HeightColumn,
    ObjectHeightColumn,
    TiltColumn,
    SensorWidthColumn,
    SensorHeightColumn,
    ColumnCount
};
constexpr int FirstGeometryColumn = HeightColumn;
constexpr std::array<const char*, ColumnCount> ColumnNames = {"chip",         "resolution",   "distance",      "width",
                                                              "focal",        "height",       "object_height", "tilt",
                                                              "sensor_width", "sensor_height"};
constexpr const char* const RatingWords[] = {"red", "yellow", "green"};
// A header without any known column is shown with at most this many.
constexpr std::size_t ShownColumns = 8;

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

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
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
// On damage, *sound says how many bytes before it are whole characters.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian, std::size_t offset, std::string& why,
                                     std::size_t* sound = nullptr)
{
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    const auto damaged = [&](std::size_t at, const char* what) {
        why = "the file is UTF-16 text, damaged at byte " + std::to_string(offset + at + 1) + ": " + what;
        if (sound)
            *sound = at & ~std::size_t(1);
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
// why may be null: a caller that only tries a reading is spared the
// message.
std::optional<double> parseNumber(std::string_view text, const Dialect& dialect, std::string* why)
{
    const std::string_view s = Trimmed(text);
    if (s.empty()) {
        if (why)
            *why = "is empty";
        return std::nullopt;
    }
    const auto notANumber = [&](const std::string& because) {
        if (why)
            *why = Quoted(s) + " is not a number" + because;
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
            if (!why)
                return std::nullopt;
            std::string fraction(s.substr(at + 1));
            while (!fraction.empty() && fraction.back() == '0')
                fraction.pop_back();
            const char mark = dialect.mark == Dialect::Dot ? '.' : dialect.mark == Dialect::Comma ? ',' : s[at];
            const std::string whole(s.substr(0, at));
            const std::string asDecimal = fraction.empty() ? whole : whole + mark + fraction;
            const std::string asThousands = whole + std::string(s.substr(at + 1));
            *why = Quoted(s) + " can be read as " + asDecimal + " or as " + asThousands + ": write " + asDecimal
                + " or " + asThousands;
            return std::nullopt;
        }
        if (foreign) {
            if (!why)
                return std::nullopt;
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
        if (why)
            *why = Quoted(s) + " is out of range";
        return std::nullopt;
    }
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return notANumber("");
    return value;
}

// Writes value with decimals digits after the dialect's mark at out, which
// has room for 64 characters; the end of what it wrote.
char* writeFixed(char* out, double value, int decimals, const Dialect& dialect)
{
    char buffer[64];
    auto result = FixedToChars(buffer, buffer + sizeof buffer, value, decimals);
    if (result.ec != std::errc()) // too many digits for the fixed form
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    char* const end = result.ec == std::errc() ? result.ptr : buffer;
    char* begin = buffer;
    // A tilt of -0.01 is written 0.0, not -0.0.
    if (end - begin > 1 && *begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    if (dialect.mark == Dialect::Comma)
        std::replace(begin, end, '.', ',');
    return std::copy(begin, end, out);
}

// Appends value with decimals digits after the dialect's mark.
void appendFixed(std::string& out, double value, int decimals, const Dialect& dialect)
{
    char buffer[64];
    out.append(buffer, writeFixed(buffer, value, decimals, dialect));
}

std::string fixed(double value, int decimals, const Dialect& dialect)
{
    std::string out;
    appendFixed(out, value, decimals, dialect);
    return out;
}

// What a number column takes, and how its range is told.
struct ColumnRange {
    Limits limits;
    const char* unit; // "m", "mm", "degrees"
    bool window; // the calculator window's range
    bool mounted = false; // the range of a camera with a height
};

// mounted: the row gives the camera's height, so that the object may lie
// right below it.
ColumnRange rangeOf(int column, bool mounted)
{
    switch (column) {
    case DistanceColumn:
        if (mounted)
            return {MountedDistanceLimits, "m", false, true};
        return {DistanceLimits, "m", true};
    case WidthColumn:
        return {SceneWidthLimits, "m", true};
    case TiltColumn:
        return {TiltLimits, "degrees", false};
    case SensorWidthColumn:
    case SensorHeightColumn:
        return {SensorLimits, "mm", false};
    default:
        return {HeightLimits, "m", false};
    }
}

std::string rangeText(const ColumnRange& range)
{
    return (range.window ? "the window's " : "") + RangeText(range.limits, range.unit)
        + (range.mounted ? " with a camera height" : "");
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
            const std::string name = lower(Trimmed(field));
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

namespace {

// The rows of a list as they come from a source, in UTF-8, one at a time:
// no more than a row and a chunk are held.
class RowStream {
public:
    // convert: whether UTF-16 is converted (the text may be UTF-8 already).
    RowStream(const ByteSource& source, const BatchLimits& limits, bool convert)
        : m_source(source)
        , m_limits(limits)
        , m_convert(convert)
    {
    }

    // Reads the start of the list and finds its encoding; false with why
    // when it cannot be read as text.
    bool Start(std::string& why)
    {
        while (!m_end && m_text.size() <= m_limits.Row)
            fill();
        if (m_encoding == Encoding::Unknown)
            decideEncoding();
        if (m_stopped || (m_text.empty() && !m_endWhy.empty())) {
            why = m_stopped ? m_stopWhy : m_endWhy;
            return false;
        }
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = 3;
        return true;
    }

    // The text read so far from the list's start, its byte-order mark
    // included (csv::Reader skips it): at least its first row, unless that
    // row is over the limit. Only right after Start.
    std::string_view Head() const { return m_text; }

    void SetSeparator(char separator) { m_separator = separator; }

    // The next record; false at the end, or when the list ended early
    // (Stopped).
    bool Next(csv::Record& record)
    {
        if (m_stopped)
            return false;
        for (;;) {
            skipBlankLines();
            std::size_t end = 0;
            const bool whole = recordEnd(end);
            const std::size_t length = (whole ? end : m_text.size()) - m_pos;
            if (length > m_limits.Row) {
                stop("the row is longer than " + std::to_string(m_limits.Row)
                     + " bytes (the limit of a row); nothing from here on is read");
                return false;
            }
            const bool last = !whole && m_end && m_pos < m_text.size();
            if (whole || (last && m_endWhy.empty())) {
                if (!whole)
                    end = m_text.size();
                csv::Reader reader(std::string_view(m_text).substr(m_pos, end - m_pos), m_separator, m_line);
                reader.Next(record);
                m_line = reader.Line();
                m_pos = end;
                return true;
            }
            if (m_end) {
                // A row the input's early end cuts short is not read.
                if (!m_endWhy.empty())
                    stop(m_endWhy);
                return false;
            }
            fill();
        }
    }

    bool Stopped() const { return m_stopped; }
    std::int64_t StopLine() const { return m_stopLine; }
    const std::string& StopWhy() const { return m_stopWhy; }

private:
    static constexpr std::size_t Chunk = 64 * 1024;

    void stop(const std::string& why)
    {
        m_stopped = true;
        m_stopLine = m_line;
        m_stopWhy = why;
    }

    void skipBlankLines()
    {
        for (;;) {
            while (m_pos < m_text.size() && (m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
                m_line += m_text[m_pos] == '\n';
                ++m_pos;
            }
            if (m_pos < m_text.size() || m_end)
                return;
            fill();
        }
    }

    // Where the record at m_pos ends (after its line end), as csv::Reader
    // reads it; false when the text read so far holds no whole record.
    bool recordEnd(std::size_t& end) const
    {
        // Most rows hold no quote: their end is the first line break
        // (searched for with memchr, which takes many bytes at a time).
        const std::size_t size = m_text.size();
        const char* const text = m_text.data();
        const auto find = [&](char c, std::size_t from, std::size_t to) {
            const void* at = to > from ? std::memchr(text + from, c, to - from) : nullptr;
            return at ? std::size_t(static_cast<const char*>(at) - text) : to;
        };
        std::size_t line = find('\n', m_pos, size);
        const std::size_t cr = find('\r', m_pos, line);
        if (find('"', m_pos, std::min(line, cr)) < std::min(line, cr))
            return quotedRecordEnd(end);
        if (cr < line || (line == size && cr < size)) {
            if (cr + 1 == size && !m_end)
                return false;
            end = cr + 1 < size && text[cr + 1] == '\n' ? cr + 2 : cr + 1;
            return true;
        }
        if (line == size)
            return false;
        end = line + 1;
        return true;
    }

    bool quotedRecordEnd(std::size_t& end) const
    {
        bool quoted = false;
        bool blank = true; // the field so far holds only blanks
        const std::size_t size = m_text.size();
        for (std::size_t i = m_pos; i < size;) {
            const char c = m_text[i++];
            if (quoted) {
                if (c == '"') {
                    if (i == size && !m_end)
                        return false; // a doubled quote, or the closing one?
                    if (i < size && m_text[i] == '"')
                        ++i;
                    else
                        quoted = false;
                }
                blank = false;
                continue;
            }
            if (c == m_separator) {
                blank = true;
            } else if (c == '\n') {
                end = i;
                return true;
            } else if (c == '\r') {
                if (i == size && !m_end)
                    return false;
                if (i < size && m_text[i] == '\n')
                    ++i;
                end = i;
                return true;
            } else if (c == '"' && blank) {
                quoted = true;
            } else if (c != ' ' && c != '\t') {
                blank = false;
            }
        }
        return false;
    }

    // Reads another chunk, or sees the end of the input.
    void fill()
    {
        if (m_end)
            return;
        // What was read stays only while a row needs it.
        if (m_pos > 0 && m_pos >= m_text.size() / 2) {
            m_text.erase(0, m_pos);
            m_pos = 0;
        }
        std::string why;
        // One byte beyond the limit tells a list that is over it.
        const std::uint64_t left = m_limits.Input - std::min(m_limits.Input, m_read) + 1;
        const std::size_t want = std::size_t(std::min<std::uint64_t>(Chunk, left));
        // UTF-8 is read straight into the text, without a copy between.
        const bool direct = m_encoding == Encoding::Utf8;
        std::string& into = direct ? m_text : m_raw;
        const std::size_t before = into.size();
        into.resize(before + want);
        std::int64_t n = m_source(into.data() + before, want, why);
        if (n < 0) {
            n = 0;
            m_endWhy = "cannot be read: " + why;
        }
        m_read += std::uint64_t(n);
        if (m_read > m_limits.Input) {
            n -= std::int64_t(m_read - m_limits.Input);
            m_endWhy = "the list is longer than " + std::to_string(m_limits.Input)
                + " bytes (the limit of the input); nothing from here on is read";
        }
        if (n == 0 || !m_endWhy.empty())
            m_end = true;
        into.resize(before + std::size_t(n));
        if (direct)
            return;
        if (m_encoding == Encoding::Unknown) {
            if (m_raw.size() < 4 && !m_end)
                return;
            decideEncoding();
        }
        convert();
    }

    // As asUtf8 tells UTF-16 from UTF-8, from the first bytes.
    void decideEncoding()
    {
        using namespace std::literals;
        const std::string_view head = m_raw;
        m_encoding = Encoding::Utf8;
        if (!m_convert)
            return;
        if (head.substr(0, 4) == "\xFF\xFE\0\0"sv || head.substr(0, 4) == "\0\0\xFE\xFF"sv) {
            m_endWhy = "the file is UTF-32 text, which is not read: save it as CSV in UTF-8, or as Unicode text";
            m_end = true;
            m_raw.clear();
            return;
        }
        if (head.substr(0, 2) == "\xFF\xFE"sv || head.substr(0, 2) == "\xFE\xFF"sv) {
            m_encoding = Encoding::Utf16;
            m_bigEndian = head[0] == '\xFE';
            m_raw.erase(0, 2);
            m_rawOffset = 2;
        } else if (head.size() >= 2 && (head[0] == 0) != (head[1] == 0)) {
            m_encoding = Encoding::Utf16;
            m_bigEndian = head[0] == 0;
        }
    }

    // Moves what is read to the text, converting UTF-16 as it comes.
    void convert()
    {
        if (m_encoding != Encoding::Utf16) {
            m_text += m_raw;
            m_raw.clear();
            return;
        }
        // Whole characters only, until the end: an even count, not ending in
        // a character's first half.
        std::size_t take = m_raw.size();
        if (!m_end) {
            take &= ~std::size_t(1);
            if (take >= 2) {
                const auto a = static_cast<unsigned char>(m_raw[take - 2]);
                const auto b = static_cast<unsigned char>(m_raw[take - 1]);
                const unsigned unit = m_bigEndian ? unsigned(a << 8 | b) : unsigned(b << 8 | a);
                if (unit >= 0xD800 && unit <= 0xDBFF)
                    take -= 2;
            }
        }
        std::string why;
        std::size_t sound = 0;
        const std::optional<std::string> utf8 = fromUtf16(std::string_view(m_raw).substr(0, take), m_bigEndian,
                                                          m_rawOffset, why, &sound);
        if (!utf8) {
            // The rows before the damage are read; the reading stops there.
            std::string ignored;
            if (const auto before = fromUtf16(std::string_view(m_raw).substr(0, sound), m_bigEndian, 0, ignored))
                m_text += *before;
            m_endWhy = why;
            m_end = true;
            m_raw.clear();
            return;
        }
        m_text += *utf8;
        m_rawOffset += take;
        m_raw.erase(0, take);
    }

    enum class Encoding {
        Unknown,
        Utf8,
        Utf16
    };

    const ByteSource& m_source;
    BatchLimits m_limits;
    bool m_convert;
    Encoding m_encoding = Encoding::Unknown;
    bool m_bigEndian = false;
    std::string m_raw; // bytes not yet converted
    std::size_t m_rawOffset = 0; // of m_raw in the input, for messages
    std::string m_text; // UTF-8
    std::size_t m_pos = 0;
    std::int64_t m_line = 1;
    char m_separator = ',';
    std::uint64_t m_read = 0;
    bool m_end = false;
    std::string m_endWhy; // why the input ended early
    bool m_stopped = false;
    std::int64_t m_stopLine = 0;
    std::string m_stopWhy;
};

} // namespace

namespace {

// What the reading of a list tells its user about the header.
struct ListHeader {
    const std::vector<std::string>* fields;
    const Dialect* dialect;
    bool geometry;
    const char* lineEnd; // the header line's: "\r\n" (or a lone "\r") gives "\r\n", anything else "\n"
};

// How the results end their lines: as the list's header line ends, so that
// a list from a Linux tool comes back with LF and one from Windows with
// CR LF.
const char* lineEndOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    return at != std::string_view::npos && text[at] == '\r' ? "\r\n" : "\n";
}

// Reads the list; header is told once the header is usable, camera gets
// each row that reads and evaluates without a problem and may still refuse
// it (its answer not empty).
// extent: what of the geometry camera needs.
BatchSummary readList(RowStream& rows, const BatchLimits& limits, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error,
                      const std::function<void(const ListHeader&)>& onHeader,
                      const std::function<std::string(const ListedCamera&, const Dialect&)>& onCamera, Extent extent)
{
    BatchSummary summary;
    // Messages quote the input: its control characters are shown, never
    // sent to the terminal.
    auto report = [&](std::int64_t line, const std::string& text) {
        error(textescape::EscapeControls(sourceName + ':' + std::to_string(line) + ": " + text));
    };
    std::string why;
    if (!rows.Start(why)) {
        error(textescape::EscapeControls(sourceName + ": " + why));
        summary.unusable = true;
        return summary;
    }
    const Dialect& dialect = detectDialect(rows.Head());
    const char* lineEnd = lineEndOf(rows.Head());
    summary.separator = dialect.separator;
    rows.SetSeparator(dialect.separator);
    csv::Record header;
    if (!rows.Next(header)) {
        if (rows.Stopped())
            report(rows.StopLine(), rows.StopWhy());
        else
            report(1, "the file is empty: a header row naming the columns is needed");
        summary.unusable = true;
        return summary;
    }
    if (!header.error.empty()) {
        report(header.line, header.error);
        summary.unusable = true;
        return summary;
    }
    const auto longField = [&](const std::vector<std::string>& fields) {
        const auto at = std::find_if(fields.begin(), fields.end(),
                                     [&](const std::string& f) { return f.size() > limits.Field; });
        return at == fields.end() ? -1 : int(at - fields.begin());
    };
    const std::string fieldLimit = " is longer than " + std::to_string(limits.Field) + " bytes (the limit of a field)";
    if (const int column = longField(header.fields); column >= 0) {
        report(header.line, "column " + std::to_string(column + 1) + fieldLimit);
        summary.unusable = true;
        return summary;
    }

    std::array<int, ColumnCount> at;
    at.fill(-1);
    for (int i = 0; i < int(header.fields.size()); ++i) {
        const std::string name = lower(Trimmed(header.fields[i]));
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
            found += (i > 0 ? ", " : "") + Quoted(Trimmed(header.fields[i]));
        if (header.fields.size() > ShownColumns)
            found += " and " + std::to_string(header.fields.size() - ShownColumns) + " more";
        report(header.line,
               std::string("the header names none of the columns chip, resolution, distance, width and focal; split "
                           "at ")
                   + dialect.plural + ", it has the column" + (header.fields.size() == 1 ? " " : "s ") + found);
        summary.unusable = true;
        return summary;
    }
    // A list that names any column of where the camera hangs or of a
    // datasheet's sensor gets the geometry's columns; any other list is
    // written as it always was.
    const bool geometry = std::any_of(at.begin() + FirstGeometryColumn, at.end(), [](int i) { return i >= 0; });
    if (at[ChipColumn] < 0 && at[SensorWidthColumn] < 0) {
        report(header.line,
               geometry ? "the header has no column \"chip\" and no column \"sensor_width\"" :
                          "the header has no column \"chip\"");
        summary.unusable = true;
    }
    if (at[ResolutionColumn] < 0) {
        report(header.line, "the header has no column \"resolution\"");
        summary.unusable = true;
    }
    // Two of the three columns, or all three when the rows differ in what
    // they give (each row then fills two).
    const int given = (at[DistanceColumn] >= 0) + (at[WidthColumn] >= 0) + (at[FocalColumn] >= 0);
    const bool rowsChoose = given == 3;
    if (given < 2) {
        report(header.line,
               "the header must name two of the columns distance, width and focal; it names " + std::to_string(given));
        summary.unusable = true;
    }
    const auto needs = [&](int column, int needed) {
        if (at[column] >= 0 && at[needed] < 0) {
            report(header.line,
                   "column " + std::to_string(at[column] + 1) + " (" + ColumnNames[column] + ") needs a column \""
                       + ColumnNames[needed] + '"');
            summary.unusable = true;
        }
    };
    needs(ObjectHeightColumn, HeightColumn);
    needs(TiltColumn, HeightColumn);
    needs(SensorHeightColumn, SensorWidthColumn);
    if (summary.unusable)
        return summary;
    onHeader(ListHeader{&header.fields, &dialect, geometry, lineEnd});

    csv::Record row;
    while (rows.Next(row)) {
        ++summary.rows;
        const auto columnName = [&](int column) {
            return "column " + std::to_string(column + 1) + " (" + std::string(Trimmed(header.fields[column])) + ")";
        };
        auto fail = [&](int column, const std::string& text) {
            ++summary.failed;
            if (column < 0)
                report(row.line, text);
            else
                report(row.line, columnName(column) + ": " + text);
        };
        if (!row.error.empty()) {
            fail(-1, row.error);
            continue;
        }
        if (const int column = longField(row.fields); column >= 0) {
            fail(-1, "column " + std::to_string(column + 1) + fieldLimit);
            continue;
        }
        if (row.fields.size() != header.fields.size()) {
            fail(-1,
                 "the row has " + std::to_string(row.fields.size()) + " columns, the header "
                     + std::to_string(header.fields.size()));
            continue;
        }
        // The cell of a column, empty when the header has no such column.
        const auto cell = [&](int column) {
            return at[column] < 0 ? std::string_view() : Trimmed(row.fields[at[column]]);
        };
        // A camera with a height may look at an object right below it.
        const bool mounted = !cell(HeightColumn).empty();
        // A number of a column, within the column's range.
        const auto number = [&](int column) -> std::optional<double> {
            const auto v = parseNumber(row.fields[at[column]], dialect, &why);
            if (!v) {
                fail(at[column], why);
                return std::nullopt;
            }
            const ColumnRange range = rangeOf(column, mounted);
            if (!range.limits.Contains(*v)) {
                fail(at[column], Quoted(cell(column)) + " is outside " + rangeText(range));
                return std::nullopt;
            }
            return v;
        };
        // A focal length, or a zoom range such as 2.8-12 (an en dash as
        // well) in the dialect's numbers.
        const auto lensOf = [&](int column) -> std::optional<LensSpec> {
            const std::string_view s = cell(column);
            const auto positive = [&](std::string_view text, double& into) {
                const auto v = parseNumber(text, dialect, &why);
                if (!v) {
                    fail(at[column], why);
                    return false;
                }
                if (!(*v > 0)) {
                    fail(at[column], Quoted(Trimmed(text)) + " is not greater than 0");
                    return false;
                }
                into = *v;
                return true;
            };
            if (s.empty() || parseNumber(s, dialect, nullptr)) {
                LensSpec lens;
                if (!positive(s, lens.MinMm))
                    return std::nullopt;
                lens.MaxMm = lens.MinMm;
                return lens;
            }
            // A hyphen at the very start is a minus sign.
            for (const std::string_view dash : {std::string_view("\xE2\x80\x93"), std::string_view("-")}) {
                const auto cut = s.find(dash, 1);
                if (cut == std::string_view::npos)
                    continue;
                LensSpec lens;
                if (!positive(s.substr(0, cut), lens.MinMm) || !positive(s.substr(cut + dash.size()), lens.MaxMm))
                    return std::nullopt;
                return lens;
            }
            std::string whole;
            parseNumber(s, dialect, &whole);
            fail(at[column], whole);
            return std::nullopt;
        };

        CameraSpec spec;
        // The sensor: a chip size, or a datasheet's width (and height). With
        // both columns, each row fills one of them.
        const bool useChip = at[SensorWidthColumn] < 0 || (at[ChipColumn] >= 0 && !cell(ChipColumn).empty());
        if (at[ChipColumn] >= 0 && at[SensorWidthColumn] >= 0) {
            if (!cell(ChipColumn).empty() && !cell(SensorWidthColumn).empty()) {
                fail(at[ChipColumn],
                     Quoted(cell(ChipColumn)) + " and a sensor width in " + columnName(at[SensorWidthColumn])
                         + " are both given: give one of them");
                continue;
            }
            if (cell(ChipColumn).empty() && cell(SensorWidthColumn).empty()) {
                fail(at[ChipColumn], "is empty, as is " + columnName(at[SensorWidthColumn]) + ": give one of them");
                continue;
            }
        }
        if (useChip) {
            const auto chip = ParseChipSize(row.fields[at[ChipColumn]]);
            if (!chip) {
                fail(at[ChipColumn], "unknown chip size " + Quoted(cell(ChipColumn)));
                continue;
            }
            if (!cell(SensorHeightColumn).empty()) {
                fail(at[SensorHeightColumn], "a sensor height goes with a sensor width, not with a chip size");
                continue;
            }
            spec.Sensor.Chip = *chip;
        } else {
            if (!(spec.Sensor.WidthMm = number(SensorWidthColumn)))
                continue;
            if (!cell(SensorHeightColumn).empty() && !(spec.Sensor.HeightMm = number(SensorHeightColumn)))
                continue;
        }
        const auto resolution = ParseResolution(row.fields[at[ResolutionColumn]], why);
        if (!resolution) {
            fail(at[ResolutionColumn], why);
            continue;
        }
        spec.Pixels = *resolution;
        if (rowsChoose) {
            const int filled = !cell(DistanceColumn).empty() + !cell(WidthColumn).empty() + !cell(FocalColumn).empty();
            if (filled != 2) {
                fail(-1,
                     "a row fills two of the columns distance, width and focal; this one fills "
                         + std::to_string(filled));
                continue;
            }
        }
        const auto used = [&](int column) { return at[column] >= 0 && (!rowsChoose || !cell(column).empty()); };
        std::array<std::optional<double>, ColumnCount> value{};
        bool bad = false;
        for (int c : {DistanceColumn, WidthColumn}) {
            if (used(c) && !(value[c] = number(c))) {
                bad = true;
                break;
            }
        }
        if (!bad && used(FocalColumn) && !(spec.Lens = lensOf(FocalColumn)))
            bad = true;
        if (bad)
            continue;
        // Where the camera hangs; an empty cell is not given.
        for (int c : {HeightColumn, ObjectHeightColumn, TiltColumn}) {
            if (cell(c).empty())
                continue;
            if (c != HeightColumn && !value[HeightColumn]) {
                fail(at[c],
                     std::string(c == TiltColumn ? "a tilt" : "an object height") + " needs a camera height in "
                         + columnName(at[HeightColumn]));
                bad = true;
                break;
            }
            if (!(value[c] = number(c))) {
                bad = true;
                break;
            }
        }
        if (bad)
            continue;
        if (value[HeightColumn]) {
            MountingSpec& m = spec.Mounting.emplace();
            m.HeightM = *value[HeightColumn];
            if (value[ObjectHeightColumn])
                m.ObjectHeightM = *value[ObjectHeightColumn];
            m.TiltDeg = value[TiltColumn];
        }
        spec.DistanceM = value[DistanceColumn];
        spec.SceneWidthM = value[WidthColumn];

        ListedCamera listed{row.line, &row.fields, spec, Evaluate(spec, extent)};
        const CameraView& view = listed.view;
        if (view.Problem == ViewProblem::TooClose) {
            // The shorter focal length gives the shorter slant distance.
            const double slant = std::min(spec.Lens->MinMm, spec.Lens->MaxMm) * *spec.SceneWidthM / view.SensorWidthMm;
            const double rise = std::fabs(spec.Mounting->HeightM - spec.Mounting->ObjectHeightM);
            fail(-1,
                 "the slant distance this focal length gives, " + fixed(slant, 2, dialect)
                     + " m, is shorter than the height between camera and object, " + fixed(rise, 2, dialect) + " m");
            continue;
        }
        if (!view.Ok()) {
            fail(-1, std::string(ProblemText(view.Problem)));
            continue;
        }
        if (const std::string refused = onCamera(listed, dialect); !refused.empty())
            fail(-1, refused);
    }
    if (rows.Stopped()) {
        report(rows.StopLine(), rows.StopWhy());
        summary.stopped = true;
    }
    return summary;
}

// A list whose text is whole in memory: converted from UTF-16 whole first,
// so that damage anywhere refuses it before anything is computed; no limits.
BatchSummary readListText(std::string_view input, const std::string& sourceName,
                          const std::function<void(const std::string&)>& error,
                          const std::function<void(const ListHeader&)>& onHeader,
                          const std::function<std::string(const ListedCamera&, const Dialect&)>& onCamera,
                          Extent extent)
{
    std::string why;
    std::string_view content = input;
    std::string converted;
    if (!asUtf8(content, converted, why)) {
        error(textescape::EscapeControls(sourceName + ": " + why));
        BatchSummary summary;
        summary.unusable = true;
        return summary;
    }
    const ByteSource source = [&content](char* buffer, std::size_t size, std::string&) {
        const std::size_t n = std::min(size, content.size());
        std::copy_n(content.data(), n, buffer);
        content.remove_prefix(n);
        return std::int64_t(n);
    };
    constexpr BatchLimits unlimited{std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max(),
                                    std::numeric_limits<std::uint64_t>::max() - 1};
    RowStream rows(source, unlimited, false);
    return readList(rows, unlimited, sourceName, error, onHeader, onCamera, extent);
}

} // namespace

BatchSummary ReadCameraList(std::string_view input, const std::string& sourceName,
                            const std::function<void(const std::string&)>& error,
                            const std::function<void(const std::vector<std::string>& header)>& header,
                            const std::function<std::string(const ListedCamera&)>& camera)
{
    return readListText(
        input, sourceName, error, [&](const ListHeader& h) { header(*h.fields); },
        [&](const ListedCamera& listed, const Dialect&) { return camera(listed); }, Extent::Everything);
}

namespace {

// Computes the list that read reads into output; flush, when given, takes
// what is written so far whenever a row is done.
BatchSummary runBatch(
    std::string& output, const std::function<void()>& flush,
    const std::function<BatchSummary(const std::function<void(const ListHeader&)>&,
                                     const std::function<std::string(const ListedCamera&, const Dialect&)>&)>& read)
{
    bool geometry = false;
    const char* lineEnd = "\n";
    const auto writeHeader = [&](const ListHeader& header) {
        geometry = header.geometry;
        lineEnd = header.lineEnd;
        std::vector<std::string> out = *header.fields;
        for (const char* name :
             {"focal", "distance", "width", "angle", "density", "group", "person", "face", "details", "plate"})
            out.emplace_back(name);
        if (geometry) {
            for (const char* name : {"vangle", "scene_height", "slant", "tilt", "blind", "far"})
                out.emplace_back(name);
            for (const std::string_view name : DoriNames)
                out.emplace_back(name);
        }
        csv::AppendFields(output, out, header.dialect->separator);
        output += lineEnd;
    };
    std::int64_t zooms = 0;
    std::string scratch;
    const auto writeRow = [&](const ListedCamera& listed, const Dialect& dialect) -> std::string {
        const CameraSpec& spec = listed.spec;
        const CameraView& view = listed.view;
        // A focal length that makes the other length one the window would
        // not take gives no result either, at either end of a zoom lens.
        const bool computesWidth = !spec.SceneWidthM;
        if (spec.Lens) {
            for (int e = 0; e < view.EndCount; ++e) {
                const LensEnd& end = view.Ends[e];
                const double computed = computesWidth ? end.SceneWidthM : end.DistanceM;
                const ColumnRange range = rangeOf(computesWidth ? WidthColumn : DistanceColumn,
                                                  spec.Mounting.has_value());
                if (!range.limits.Contains(computed)) {
                    return std::string("the ") + (computesWidth ? "width" : "distance") + " this focal length gives, "
                        + fixed(computed, 2, dialect) + " m, is outside " + rangeText(range);
                }
            }
        }
        zooms += view.EndCount > 1;
        // A zoom lens gives a row for each end, the shorter focal length
        // first. The added fields hold nothing that needs quotes: numbers
        // with the dialect's mark, words and empty fields. A row is made in
        // scratch through a pointer and appended whole: appends of a few
        // bytes each cost more than their bytes.
        const char separator = dialect.separator;
        // Room for the fields, each quoted with every character doubled and
        // a separator, and for the added fields, each at most 64 characters
        // and a separator.
        std::size_t bound = 64;
        for (const std::string& field : *listed.fields)
            bound += 2 * field.size() + 3;
        bound += 24 * 65;
        if (scratch.size() < bound)
            scratch.resize(bound);
        for (int e = 0; e < view.EndCount; ++e) {
            const LensEnd& end = view.Ends[e];
            char* out = scratch.data();
            const auto put = [&](std::string_view text) {
                *out++ = separator;
                out = std::copy(text.begin(), text.end(), out);
            };
            const auto putNumber = [&](double v, int decimals) {
                *out++ = separator;
                out = writeFixed(out, v, decimals, dialect);
            };
            out = csv::WriteFields(out, *listed.fields, separator);
            putNumber(end.FocalMm, 2);
            putNumber(end.DistanceM, 2);
            putNumber(end.SceneWidthM, 2);
            putNumber(end.HorizontalAngleDeg, 1);
            *out++ = separator;
            out = std::to_chars(out, out + 32, end.PixelPerMeter).ptr;
            for (const TScenarioRating rating : end.Ratings)
                put(RatingWords[rating]);
            if (geometry) {
                const auto orWord = [&](const std::optional<double>& v, std::string_view word) {
                    if (v)
                        putNumber(*v, 2);
                    else
                        put(word);
                };
                putNumber(end.VerticalAngleDeg, 1);
                putNumber(end.SceneHeightM, 2);
                if (end.Ground) {
                    putNumber(end.SlantM, 2);
                    putNumber(end.Ground->TiltDeg, 1);
                    orWord(end.Ground->BlindM, "horizon");
                    orWord(end.Ground->FarM, "horizon");
                } else {
                    out = std::fill_n(out, 4, separator);
                }
                for (const DoriReach& reach : end.Dori)
                    orWord(reach.DistanceM, "none");
            }
            for (const char* c = lineEnd; *c != 0; ++c)
                *out++ = *c;
            output.append(scratch.data(), std::size_t(out - scratch.data()));
        }
        return {};
    };
    const auto writeRowAndFlush = [&](const ListedCamera& listed, const Dialect& dialect) {
        std::string refused = writeRow(listed, dialect);
        if (flush)
            flush();
        return refused;
    };
    BatchSummary summary = read(writeHeader, writeRowAndFlush);
    if (flush)
        flush();
    summary.zooms = zooms;
    return summary;
}

} // namespace

BatchSummary RunBatch(std::string_view input, std::string& output, const std::string& sourceName,
                      const std::function<void(const std::string&)>& error)
{
    return runBatch(output, {}, [&](const auto& onHeader, const auto& onCamera) {
        // The written columns need no drawing's ranges.
        return readListText(input, sourceName, error, onHeader, onCamera, Extent::WithoutPersonInView);
    });
}

BatchSummary RunBatch(const ByteSource& input, const std::function<void(std::string_view)>& output,
                      const std::string& sourceName, const std::function<void(const std::string&)>& error,
                      const BatchLimits& limits)
{
    std::string pending;
    // Written in pieces of some size: a write for each row would cost more
    // than the row.
    const auto flush = [&](bool always) {
        if (!pending.empty() && (always || pending.size() >= 64 * 1024)) {
            output(pending);
            pending.clear();
        }
    };
    const BatchSummary summary = runBatch(
        pending, [&] { flush(false); },
        [&](const auto& onHeader, const auto& onCamera) {
            RowStream rows(input, limits, true);
            return readList(rows, limits, sourceName, error, onHeader, onCamera, Extent::WithoutPersonInView);
        });
    flush(true);
    return summary;
}

} // namespace lens
