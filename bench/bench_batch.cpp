// A camera list of 100,000 rows through --batch: parsing, the lens model,
// the ratings and the CSV written back.
#include "calculator/BatchCalculator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string cameraList(int rows)
{
    static const char* const chips[] = {"1/3\"", "1/2.7", "2/3", "1/4\"", "1"};
    static const char* const resolutions[] = {"1920x1080", "1280x720", "2560x1440", "640x480", "768x576"};
    std::string text = "name,chip,resolution,distance,width\r\n";
    for (int i = 0; i < rows; ++i) {
        text += "\"Camera " + std::to_string(i) + ", level " + std::to_string(i % 7) + "\",";
        text += chips[i % 5];
        text += ',';
        text += resolutions[(i / 5) % 5];
        text += ',' + std::to_string(3 + i % 97) + '.' + std::to_string(i % 10) + ',' + std::to_string(2 + i % 31)
            + "\r\n";
    }
    return text;
}

void BM_Batch100kRows(benchmark::State& state)
{
    const std::string input = cameraList(100000);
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
BENCHMARK(BM_Batch100kRows)->Unit(benchmark::kMillisecond);

} // namespace
