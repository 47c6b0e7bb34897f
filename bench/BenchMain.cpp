// The main of every benchmark program: an application object on the
// offscreen platform (unless another is asked for), then Google Benchmark.
#include "bench/BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace benchsupport {

namespace {
std::vector<std::function<void()>>& cleanups()
{
    static std::vector<std::function<void()>> c;
    return c;
}
} // namespace

void AtShutdown(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
}

} // namespace benchsupport

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& cleanup : benchsupport::cleanups())
        cleanup();
    return 0;
}
