// The camera geometry: one camera evaluated whole (a zoom lens, so both
// ends, mounted and aimed, with the ground and the DORI distances), and a
// camera plan's table of 1,000 cameras recomputed as on every keystroke.
#include "lens/CameraGeometry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

lens::CameraSpec gateCamera()
{
    lens::CameraSpec spec;
    spec.Sensor.Chip = ccs1_2_7;
    spec.Pixels = {2560, 1440};
    spec.Lens = lens::LensSpec{2.8, 12};
    spec.DistanceM = 15;
    spec.Mounting = lens::MountingSpec{4, lens::DefaultObjectHeightM, {}};
    return spec;
}

void BM_EvaluateZoomCamera(benchmark::State& state)
{
    lens::CameraSpec spec = gateCamera();
    double distance = 15;
    for (auto _ : state) {
        // A new distance each time, so that nothing is computed once only.
        distance = distance > 900 ? 15 : distance + 0.5;
        spec.DistanceM = distance;
        benchmark::DoNotOptimize(spec);
        const lens::CameraView view = lens::Evaluate(spec);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_EvaluateZoomCamera)->Unit(benchmark::kNanosecond);

void BM_Evaluate1000Cameras(benchmark::State& state)
{
    std::vector<lens::CameraSpec> plan;
    for (int i = 0; i < 1000; ++i) {
        lens::CameraSpec spec = gateCamera();
        spec.DistanceM = 5 + i % 100;
        if (i % 3 == 0) {
            spec.Lens.reset();
            spec.SceneWidthM = 2 + i % 20;
        } else if (i % 3 == 1) {
            spec.Lens = lens::LensSpec{4, 4};
        }
        if (i % 4 == 0) {
            spec.Sensor.WidthMm = 5.6;
            spec.Pixels = {3072, 2048};
        }
        if (i % 5 == 0)
            spec.Mounting->TiltDeg = 10 + i % 40;
        plan.push_back(spec);
    }
    std::vector<lens::CameraView> views(plan.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < plan.size(); ++i)
            views[i] = lens::Evaluate(plan[i]);
        benchmark::DoNotOptimize(views.data());
    }
}
BENCHMARK(BM_Evaluate1000Cameras)->Unit(benchmark::kMicrosecond);

} // namespace
