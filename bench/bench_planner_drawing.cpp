// The camera plan's drawings: redrawing the side view (as on every edit
// and resize of the plan window), the top view and the sample strip, one
// sample picture drawn afresh, and a 100-camera project's PDF report.
#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/drawings/TopView.h"
#include "planner/report/PlanReport.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

lens::CameraSpec camera(int i)
{
    lens::CameraSpec spec;
    spec.Sensor.Chip = i % 2 ? ccs1_2_7 : ccs1_3;
    spec.Pixels = i % 3 ? lens::Resolution{1920, 1080} : lens::Resolution{2560, 1440};
    spec.DistanceM = 5 + i % 40;
    if (i % 3 == 0)
        spec.SceneWidthM = 3 + i % 12;
    else if (i % 3 == 1)
        spec.Lens = lens::LensSpec{2.8, 12};
    else
        spec.Lens = lens::LensSpec{4.0 + i % 8, 4.0 + i % 8};
    spec.Mounting = lens::MountingSpec{2.5 + i % 6, lens::DefaultObjectHeightM, {}};
    return spec;
}

// A window-sized side view of a zoom camera: both ends' wedges, the bands,
// the legend, ticks and labels.
void BM_SideViewRedraw(benchmark::State& state)
{
    const lens::CameraSpec spec = camera(1);
    const lens::CameraView view = lens::Evaluate(spec);
    const planner::DrawingStyle style;
    QImage image(800, 360, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        planner::SideView::Paint(painter, QRectF(image.rect()), spec, view, planner::SideViewOptions(), style);
    }
}
BENCHMARK(BM_SideViewRedraw)->Unit(benchmark::kMicrosecond);

void BM_TopViewRedraw(benchmark::State& state)
{
    const lens::CameraSpec spec = camera(1);
    const lens::CameraView view = lens::Evaluate(spec);
    const planner::DrawingStyle style;
    QImage image(420, 360, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        planner::TopView::Paint(painter, QRectF(image.rect()), spec, view, planner::TopViewOptions(), style);
    }
}
BENCHMARK(BM_TopViewRedraw)->Unit(benchmark::kMicrosecond);

// The strip once its pictures are drawn (a repaint), and a new density
// each time (an edit; below what the strip's pictures can show, which all
// higher densities share).
void BM_SampleStripRedraw(benchmark::State& state)
{
    const planner::DrawingStyle style;
    QImage image(900, 220, QImage::Format_ARGB32_Premultiplied);
    const bool newDensity = state.range(0) != 0;
    double density = 100;
    for (auto _ : state) {
        if (newDensity)
            density = density > 140 ? 20 : density + 0.37;
        QPainter painter(&image);
        planner::SampleScene::PaintStrip(painter, QRectF(image.rect()), density, style);
    }
}
BENCHMARK(BM_SampleStripRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One picture drawn afresh near the largest size the strip records (1200
// pixels across), as for each camera's own picture on a report's page: the
// scene, then the camera's blur and steps. Each round a density not kept.
void BM_SampleRender(benchmark::State& state)
{
    double density = 490;
    for (auto _ : state) {
        density = density > 499 ? 490 : density + 0.013;
        benchmark::DoNotOptimize(planner::SampleScene::Render(density).constBits());
    }
}
BENCHMARK(BM_SampleRender)->Unit(benchmark::kMillisecond);

// The report of 100 cameras, a third of them zoom lenses: the table over
// several pages, then a page per camera with both views and the strip.
// Each round moves every camera a little, so that no camera's own picture
// is left over from the round before (the levels' pictures are).
void BM_Report100Cameras(benchmark::State& state)
{
    planner::PlanReport report;
    report.SetProject({QStringLiteral("Riverside School"), QStringLiteral("12 Mill Lane"), QStringLiteral("J. Planner"),
                       QDate(2024, 5, 17)});
    std::int64_t bytes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        std::vector<planner::ReportCamera> cameras;
        for (int i = 0; i < 100; ++i) {
            lens::CameraSpec spec = camera(i);
            *spec.DistanceM += round * 0.003;
            if (spec.SceneWidthM)
                *spec.SceneWidthM += round * 0.001;
            cameras.push_back({QStringLiteral("Camera %1").arg(i + 1), spec, lens::Evaluate(spec)});
        }
        report.SetCameras(cameras);
        state.ResumeTiming();
        const QByteArray pdf = report.Pdf();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_kB"] = double(bytes) / 1024;
}
BENCHMARK(BM_Report100Cameras)->Unit(benchmark::kMillisecond);

} // namespace
