// Camera lists (--batch) on arbitrary bytes: the encodings, the separator
// found from the header, the numbers of each dialect, the columns of a
// mounting and a datasheet's sensor, zoom lenses and rows that choose two of
// three lengths, and the output read back with the input's separator.
#include "lens/BatchCalculator.h"
#include "lens/Csv.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string output;
    std::int64_t errors = 0;
    const lens::BatchSummary summary = lens::RunBatch(input, output, "in.csv", [&](const std::string& line) {
        check(line.rfind("in.csv:", 0) == 0);
        ++errors;
    });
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
