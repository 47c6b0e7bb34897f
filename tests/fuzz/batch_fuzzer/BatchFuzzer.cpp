// Camera lists (--batch) on arbitrary bytes: the encodings, the separator
// found from the header, the numbers of each dialect, the columns of a
// mounting and a datasheet's sensor, zoom lenses and rows that choose two of
// three lengths, and the output read back with the input's separator.
#include "lens/BatchCalculator.h"
#include "lens/Csv.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The list read as a stream in pieces of a size the input chooses gives
// what its whole text gives; only damaged UTF-16, which the whole text
// refuses before anything is computed, stops a stream where it is found.
void checkStream(std::string_view input, const std::string& output, const std::vector<std::string>& errors,
                 const lens::BatchSummary& summary)
{
    const std::size_t piece = input.empty() ? 1 : std::size_t(static_cast<unsigned char>(input.back()) % 13 + 1);
    std::size_t at = 0;
    const lens::ByteSource source = [&](char* buffer, std::size_t size, std::string&) {
        const std::size_t n = std::min({size, piece, input.size() - at});
        std::copy_n(input.data() + at, n, buffer);
        at += n;
        return std::int64_t(n);
    };
    std::string streamed;
    std::vector<std::string> streamErrors;
    const lens::BatchLimits unlimited{std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max(),
                                      std::numeric_limits<std::uint64_t>::max() - 1};
    const lens::BatchSummary s = lens::RunBatch(
        source, [&](std::string_view text) { streamed += text; }, "in.csv",
        [&](const std::string& line) { streamErrors.push_back(line); }, unlimited);
    const bool damaged = !errors.empty() && errors[0].find("UTF-16 text, damaged") != std::string::npos;
    if (damaged) {
        check(s.unusable || s.stopped);
        return;
    }
    check(!s.stopped);
    check(streamed == output);
    check(streamErrors == errors);
    check(s.rows == summary.rows && s.failed == summary.failed && s.unusable == summary.unusable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string output;
    std::int64_t errors = 0;
    std::vector<std::string> told;
    const lens::BatchSummary summary = lens::RunBatch(input, output, "in.csv", [&](const std::string& line) {
        check(line.rfind("in.csv:", 0) == 0);
        // Control characters of the input are shown, never passed on.
        check(std::none_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }));
        told.push_back(line);
        ++errors;
    });
    checkStream(input, output, told, summary);
    check(summary.failed >= 0 && summary.failed <= summary.rows);
    check(errors >= summary.failed);
    if (summary.unusable) {
        check(output.empty() && summary.rows == 0);
        check(errors > 0);
        return 0;
    }
    // One output record per computed row, as wide as the header, which ends
    // in the added columns: the calculator's, and the geometry's where the
    // list names any column of a mounting or a datasheet's sensor.
    check(summary.separator == ',' || summary.separator == ';' || summary.separator == '\t');
    csv::Reader reader(output, summary.separator);
    csv::Record record;
    check(reader.Next(record) && record.error.empty());
    const bool geometry = record.fields.back() == "identify";
    const std::size_t added = geometry ? 20 : 10;
    check(record.fields.size() > added);
    const std::size_t plate = record.fields.size() - 1 - (geometry ? 10 : 0);
    check(record.fields[plate] == "plate");
    const std::size_t width = record.fields.size();
    const auto isNumber = [](const std::string& text) {
        return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))
            && text.find_first_not_of("-0123456789.,e+") == std::string::npos;
    };
    std::int64_t computed = 0;
    while (reader.Next(record)) {
        check(record.error.empty());
        check(record.fields.size() == width);
        const std::string& rating = record.fields[plate];
        check(rating == "red" || rating == "yellow" || rating == "green");
        if (geometry) {
            // slant, tilt, blind and far: all empty without a height.
            const bool mounted = !record.fields[plate + 3].empty();
            for (std::size_t i = plate + 3; i <= plate + 6; ++i) {
                const std::string& f = record.fields[i];
                check(mounted ? (isNumber(f) || (i >= plate + 5 && f == "horizon")) : f.empty());
            }
            for (std::size_t i = plate + 7; i < width; ++i)
                check(isNumber(record.fields[i]) || record.fields[i] == "none");
        }
        ++computed;
    }
    // A zoom lens writes a row for each end.
    check(summary.zooms >= 0 && summary.zooms <= summary.rows - summary.failed);
    check(computed == summary.rows - summary.failed + summary.zooms);
    return 0;
}
