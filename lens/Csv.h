#pragma once

// Comma-separated values as spreadsheets write them (RFC 4180): fields
// separated by commas, records by CR LF or LF, fields in double quotes may
// hold commas, line breaks and doubled quotes. A UTF-8 byte-order mark at the
// start is skipped. Spreadsheets of other locales separate by semicolons, and
// their "Unicode text" by tabs: the separator is the caller's choice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

struct Record {
    std::int64_t line = 0; // the line the record starts on, from 1
    std::vector<std::string> fields;
    std::string error; // not empty when the record could not be read whole
};

// Reads records one by one from text that stays alive while the reader is
// used. Blank lines are skipped.
class Reader {
public:
    explicit Reader(std::string_view text, char separator = ',');
    // Text from within a larger one: its first line is firstLine, and a
    // byte-order mark at its start is data.
    Reader(std::string_view text, char separator, std::int64_t firstLine);
    // The next record; false at the end of the text.
    bool Next(Record& record);
    // The line the reader has come to.
    std::int64_t Line() const { return m_line; }

private:
    std::string_view m_text;
    char m_separator;
    std::size_t m_pos = 0;
    std::int64_t m_line = 1;
};

// Appends one record to out, quoting the fields that need it, ended by CR LF.
void AppendRecord(std::string& out, const std::vector<std::string>& fields, char separator = ',');
// The same without the line end, for a caller that appends more fields.
void AppendFields(std::string& out, const std::vector<std::string>& fields, char separator = ',');
// The same at out, which has room for each field twice over and three more
// characters for each; the end of what it wrote.
char* WriteFields(char* out, const std::vector<std::string>& fields, char separator = ',');

} // namespace csv
