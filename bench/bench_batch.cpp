// A camera list of 100,000 rows through --batch: parsing, the lens model,
// the ratings and the CSV written back; as a spreadsheet of a dot locale
// saves it, as one of a comma locale does (semicolons, decimal commas), and
// as "Unicode text" (UTF-16, tabs); and with every column of the geometry
// (mounting, tilt, datasheet sensors, any resolution).
#include "lens/BatchCalculator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

enum Kind {
    Commas,
    Semicolons,
    Utf16Tabs
};

std::string cameraList(int rows, Kind kind)
{
    static const char* const chips[] = {"1/3\"", "1/2.7", "2/3", "1/4\"", "1"};
    static const char* const resolutions[] = {"1920x1080", "1280x720", "2560x1440", "640x480", "768x576"};
    const char separator = kind == Commas ? ',' : kind == Semicolons ? ';' : '\t';
    const char mark = kind == Commas ? '.' : ',';
    std::string text = std::string("name") + separator + "chip" + separator + "resolution" + separator + "distance"
        + separator + "width\r\n";
    for (int i = 0; i < rows; ++i) {
        text += "\"Camera " + std::to_string(i) + ", level " + std::to_string(i % 7) + "\"";
        text += separator;
        text += chips[i % 5];
        text += separator;
        text += resolutions[(i / 5) % 5];
        text += separator + std::to_string(3 + i % 97) + mark + std::to_string(i % 10) + separator
            + std::to_string(2 + i % 31) + "\r\n";
    }
    if (kind != Utf16Tabs)
        return text;
    // The text is ASCII: each byte becomes a little-endian unit.
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    return utf16;
}

void BM_Batch100kRows(benchmark::State& state)
{
    const std::string input = cameraList(100000, Kind(state.range(0)));
    for (auto _ : state) {
        std::string output;
        output.reserve(input.size() * 2);
        const auto summary = lens::RunBatch(input, output, "bench.csv", [](const std::string&) {});
        if (summary.failed != 0 || summary.rows != 100000)
            state.SkipWithError("rows failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(100000.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
// Every optional column: half the cameras with a chip, half with a
// datasheet's sensor; heights, object heights and tilts, some left empty.
std::string geometryList(int rows)
{
    static const char* const chips[] = {"1/3", "1/2.7", "2/3", "1/1.8", "1"};
    static const char* const resolutions[] = {"1920x1080", "2560x1440", "3840x2160", "2592x1944", "1280x1024"};
    std::string text = "name,chip,sensor_width,sensor_height,resolution,distance,width,height,object_height,tilt\r\n";
    for (int i = 0; i < rows; ++i) {
        text += "\"Camera " + std::to_string(i) + ", level " + std::to_string(i % 7) + "\",";
        if (i % 2 == 0)
            text += std::string(chips[(i / 2) % 5]) + ",,,";
        else
            text += ",5." + std::to_string(i % 10) + (i % 4 == 1 ? ",3.1," : ",,");
        text += resolutions[(i / 5) % 5];
        text += ',' + std::to_string(3 + i % 97) + '.' + std::to_string(i % 10) + ',' + std::to_string(2 + i % 31);
        text += ',' + std::to_string(2 + i % 9) + "." + std::to_string(i % 10);
        text += i % 3 == 0 ? std::string(",,") : ",1." + std::to_string(i % 10) + ',';
        text += i % 5 == 0 ? std::to_string(i % 90) : std::string();
        text += "\r\n";
    }
    return text;
}

void BM_Batch100kRowsWithGeometry(benchmark::State& state)
{
    const std::string input = geometryList(100000);
    for (auto _ : state) {
        std::string output;
        output.reserve(input.size() * 3);
        const auto summary = lens::RunBatch(input, output, "bench.csv", [](const std::string&) {});
        if (summary.failed != 0 || summary.rows != 100000)
            state.SkipWithError("rows failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["rows_per_s"] = benchmark::Counter(100000.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Batch100kRowsWithGeometry)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Batch100kRows)
    ->ArgName("commas_semicolons_utf16")
    ->Arg(Commas)
    ->Arg(Semicolons)
    ->Arg(Utf16Tabs)
    ->Unit(benchmark::kMillisecond);

// The same lists as the program reads them: a row at a time from a stream
// (here memory, in the pieces a pipe gives), within the limits, the output
// handed on in pieces. Beside BM_Batch100kRows, what streaming costs.
void BM_Batch100kRowsStreamed(benchmark::State& state)
{
    const std::string input = cameraList(100000, Kind(state.range(0)));
    for (auto _ : state) {
        std::size_t at = 0;
        const lens::ByteSource source = [&](char* buffer, std::size_t size, std::string&) {
            const std::size_t n = std::min(size, input.size() - at);
            std::copy_n(input.data() + at, n, buffer);
            at += n;
            return std::int64_t(n);
        };
        std::size_t written = 0;
        const auto summary = lens::RunBatch(
            source, [&](std::string_view piece) { written += piece.size(); }, "bench.csv", [](const std::string&) {});
        if (summary.failed != 0 || summary.rows != 100000 || summary.stopped)
            state.SkipWithError("rows failed");
        benchmark::DoNotOptimize(written);
    }
    state.counters["rows_per_s"] = benchmark::Counter(100000.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Batch100kRowsStreamed)
    ->ArgName("commas_semicolons_utf16")
    ->Arg(Commas)
    ->Arg(Semicolons)
    ->Arg(Utf16Tabs)
    ->Unit(benchmark::kMillisecond);

// A camera list as the plan window exports it: name, purpose, chip (its
// inch sign quoted) or a datasheet's sensor, resolution, then focal,
// distance and width with each row filling two of them, and the camera's
// mounting, numbers with every digit they need. The cameras are of every
// kind the plan holds: fixed and zoom lenses, given scene widths, datasheet
// sensors, given tilts, cameras without a mounting.
std::string planList(int rows)
{
    static const char* const chips[] = {"\"1/2.8\"\"\"", "\"1/3\"\"\"", "\"1/2.7\"\"\"", "\"2/3\"\"\""};
    static const char* const resolutions[] = {"1920x1080", "2560x1440", "3840x2160", "1280x720"};
    std::string text = "name,purpose,chip,sensor_width,sensor_height,resolution,focal,distance,width,height,"
                       "object_height,tilt\r\n";
    for (int i = 0; i < rows; ++i) {
        text += "Camera " + std::to_string(i + 1) + ",entrance " + std::to_string(i % 17) + ',';
        text += i % 4 == 0 ? std::string(",5.6,3.1,3072x2048,") :
                             std::string(chips[i % 4]) + ",,," + resolutions[i % 4] + ',';
        if (i % 3 == 1)
            text += "2.8-12";
        else if (i % 3 == 2)
            text += "4";
        text += ',' + std::to_string(3 + i % 25) + ".25,";
        if (i % 3 == 0)
            text += std::to_string(2 + i % 20);
        if (i % 7 == 0)
            text += ",,,\r\n";
        else
            text += ",3,1.7," + (i % 5 == 0 ? std::to_string(10 + i % 40) : std::string()) + "\r\n";
    }
    return text;
}

// The plan's list read as --batch reads it: from a stream in the pieces a
// pipe gives, a row at a time, within the limits, the output handed on in
// pieces.
void BM_Batch100kPlanRowsStreamed(benchmark::State& state)
{
    const std::string input = planList(100000);
    for (auto _ : state) {
        std::size_t at = 0;
        const lens::ByteSource source = [&](char* buffer, std::size_t size, std::string&) {
            const std::size_t n = std::min(size, input.size() - at);
            std::copy_n(input.data() + at, n, buffer);
            at += n;
            return std::int64_t(n);
        };
        std::size_t written = 0;
        const auto summary = lens::RunBatch(
            source, [&](std::string_view piece) { written += piece.size(); }, "bench.csv", [](const std::string&) {});
        if (summary.failed != 0 || summary.rows != 100000 || summary.stopped)
            state.SkipWithError("rows failed");
        benchmark::DoNotOptimize(written);
    }
    state.counters["rows_per_s"] = benchmark::Counter(100000.0 * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Batch100kPlanRowsStreamed)->Unit(benchmark::kMillisecond);

} // namespace
