// Camera lists (--batch) on arbitrary bytes: the encodings, the separator
// found from the header, the numbers of each dialect, and the output read
// back with the input's separator.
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
    // in the added columns.
    check(summary.separator == ',' || summary.separator == ';' || summary.separator == '\t');
    csv::Reader reader(output, summary.separator);
    csv::Record record;
    check(reader.Next(record) && record.error.empty());
    check(record.fields.size() > 10 && record.fields.back() == "plate");
    const std::size_t width = record.fields.size();
    std::int64_t computed = 0;
    while (reader.Next(record)) {
        check(record.error.empty());
        check(record.fields.size() == width);
        const std::string& rating = record.fields.back();
        check(rating == "red" || rating == "yellow" || rating == "green");
        ++computed;
    }
    check(computed == summary.rows - summary.failed);
    return 0;
}
