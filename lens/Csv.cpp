/*
 * Reads and writes delimited records. Reader keeps its position and line count between calls, so
 * Next reads the records in order, each call taking one record from where the last stopped,
 * skipping blank lines and undoing quotes. The writers do the reverse for one record: a field is
 * quoted only when it holds the separator, a quote, CR or LF, and its quotes are doubled.
 */
#include "lens/Csv.h"

#include <algorithm>

namespace csv {

Reader::Reader(std::string_view text, char separator) : m_text(text), m_separator(separator)
{
    // Only this constructor skips a byte-order mark; the line count stays at 1.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
        m_pos = 3;
}

Reader::Reader(std::string_view text, char separator, std::int64_t firstLine)
    : m_text(text)
    , m_separator(separator)
    , m_line(firstLine)
{
}

bool Reader::Next(Record& record)
{
    // The record's strings are reused: their buffers stay from the record
    // before, so that a list of short rows allocates nothing per row.
    std::size_t count = 0;
    // Returns the next slot, growing the vector only past its present size; count tells how many
    // are used, and the vector is cut back to it at the end, dropping fields left from a longer
    // record before.
    const auto nextField = [&]() -> std::string& {
        if (count == record.fields.size())
            record.fields.emplace_back();
        std::string& f = record.fields[count++];
        f.clear();
        return f;
    };
    record.error.clear();
    // Blank lines carry no record.
    while (m_pos < m_text.size() && (m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
        // Lines are counted at each LF, so a CR LF pair counts once.
        if (m_text[m_pos] == '\n')
            ++m_line;
        ++m_pos;
    }
    // At the end the fields are emptied as well, so a caller never sees the last record again.
    if (m_pos >= m_text.size()) {
        record.fields.clear();
        return false;
    }
    record.line = m_line;
    const char separator = m_separator;
    const std::size_t size = m_text.size();
    // A non-blank line always has a first field: "," gives two empty fields.
    std::string* field = &nextField();
    bool quoted = false; // inside double quotes
    while (m_pos < size) {
        if (!quoted) {
            // The plain characters of an unquoted field in one piece.
            const std::size_t from = m_pos;
            while (m_pos < size) {
                const char p = m_text[m_pos];
                if (p == separator || p == '\n' || p == '\r' || p == '"')
                    break;
                ++m_pos;
            }
            field->append(m_text.data() + from, m_pos - from);
            if (m_pos >= size)
                break;
        }
        const char c = m_text[m_pos++];
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one quote; a single one closes the quotes, and text
                // after it joins the same field unquoted: "ab"cd reads as abcd.
                if (m_pos < size && m_text[m_pos] == '"') {
                    *field += '"';
                    ++m_pos;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes stays in the field and is counted, so the next
                // record's line number is right.
                if (c == '\n')
                    ++m_line;
                *field += c;
            }
            continue;
        }
        if (c == separator) {
            field = &nextField();
        } else if (c == '\n' || c == '\r') {
            // CR LF is taken as one line end; a lone CR ends the record too.
            if (c == '\r' && m_pos < size && m_text[m_pos] == '\n')
                ++m_pos;
            ++m_line;
            record.fields.resize(count);
            return true;
        } else if (c == '"' && field->find_first_not_of(" \t") == std::string::npos) {
            // An opening quote; blanks before it are not part of the field.
            field->clear();
            quoted = true;
        } else {
            // A quote inside an unquoted field is taken as it stands.
            *field += c;
        }
    }
    // The record comes back with the fields read so far and the error set, and Next still returns
    // true.
    if (quoted)
        record.error = "a quoted field is not closed before the end of the file";
    record.fields.resize(count);
    return true;
}

void AppendRecord(std::string& out, const std::vector<std::string>& fields, char separator)
{
    AppendFields(out, fields, separator);
    out += "\r\n";
}

// A field is quoted only if it holds the separator, a quote, CR or LF: say "6" is written as "say
// ""6""".
void AppendFields(std::string& out, const std::vector<std::string>& fields, char separator)
{
    const auto special = [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        const std::string& f = fields[i];
        if (std::none_of(f.begin(), f.end(), special)) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
}

char* WriteFields(char* out, const std::vector<std::string>& fields, char separator)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            *out++ = separator;
        const std::string& f = fields[i];
        // Copied as it is, unless it holds what needs quotes.
        char* const start = out;
        // The field is first written plain while it is checked; if it needs quotes the output goes
        // back to start and the field is written again quoted, so the buffer must have room for
        // the quoted form.
        bool special = false;
        for (const char c : f) {
            special |= c == separator || c == '"' || c == '\r' || c == '\n';
            *out++ = c;
        }
        if (!special)
            continue;
        out = start;
        *out++ = '"';
        for (const char c : f) {
            if (c == '"')
                *out++ = '"';
            *out++ = c;
        }
        *out++ = '"';
    }
    return out;
}

} // namespace csv
