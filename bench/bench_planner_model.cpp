// The camera plan's model at the sizes the window promises: a typed cell
// of a 1,000-camera plan (the edit, its undo step, the row computed again
// and the table told), the same followed by every row computed again, and
// a 10,000-camera project opened (read, checked, every camera computed)
// and saved (written, synced, renamed) on a real disk.
#include "bench/BenchMain.h"
#include "planner/model/PlanDocument.h"
#include "planner/model/PlanTableModel.h"
#include "planner/model/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace planner;

// Cameras of every kind: fixed and zoom lenses, given scene widths,
// datasheet sensors, given tilts, cameras without a mounting.
PlanProject project(int cameras)
{
    PlanProject p;
    p.Info.Title = QStringLiteral("Benchmark site");
    for (int i = 0; i < cameras; ++i) {
        PlanCamera c = NewCamera(QStringLiteral("Camera %1").arg(i + 1));
        c.Purpose = QStringLiteral("entrance %1").arg(i % 17);
        c.Spec.DistanceM = 5 + i % 100 + 0.25;
        if (i % 3 == 0) {
            c.Spec.Lens.reset();
            c.Spec.SceneWidthM = 2 + i % 20;
        } else if (i % 3 == 1) {
            c.Spec.Lens = lens::LensSpec{2.8, 12};
        }
        if (i % 4 == 0) {
            c.Spec.Sensor.WidthMm = 5.6;
            c.Spec.Sensor.HeightMm = 3.1;
            c.Spec.Pixels = {3072, 2048};
        }
        if (i % 5 == 0)
            c.Spec.Mounting->TiltDeg = 10 + i % 40;
        if (i % 7 == 0)
            c.Spec.Mounting.reset();
        p.Cameras.push_back(c);
    }
    return p;
}

struct Table {
    PlanDocument document;
    PlanTableModel model{&document};
    Table() { document.Reset(project(1000)); }
};

void typeDistances(benchmark::State& state, bool everyRow)
{
    auto& table = benchsupport::Shared<Table>();
    const QModelIndex cell = table.model.index(500, ColDistance);
    int i = 0;
    for (auto _ : state) {
        // Two distances by turns, so that each is an edit.
        if (!table.model.setData(cell, (++i % 2) ? QStringLiteral("12.5") : QStringLiteral("14")))
            state.SkipWithError("the edit was refused");
        if (everyRow)
            table.document.RecomputeAll();
        benchmark::DoNotOptimize(table.document.View(500));
    }
    // The undo steps pile up; they are part of what an edit costs.
    table.document.UndoStack()->clear();
}

void BM_TypeACellOf1000Cameras(benchmark::State& state)
{
    typeDistances(state, false);
}
BENCHMARK(BM_TypeACellOf1000Cameras)->Unit(benchmark::kMicrosecond);

void BM_TypeACellAndComputeAll1000Cameras(benchmark::State& state)
{
    typeDistances(state, true);
}
BENCHMARK(BM_TypeACellAndComputeAll1000Cameras)->Unit(benchmark::kMicrosecond);

QString planFile()
{
    return QDir(benchsupport::DiskFolder()).filePath(QStringLiteral("bench-plan-10000.json"));
}

void BM_Save10000Cameras(benchmark::State& state)
{
    PlanDocument document;
    document.Reset(project(10000));
    QString error;
    for (auto _ : state) {
        if (!document.Save(planFile(), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["bytes"] = double(QFile(planFile()).size());
}
BENCHMARK(BM_Save10000Cameras)->Unit(benchmark::kMillisecond);

// Every camera on the site plan, with 500 walls and 20 zones: a plan as
// the site plan leaves it (format 2).
PlanProject placedProject(int cameras)
{
    PlanProject p = project(cameras);
    for (int i = 0; i < cameras; ++i) {
        p.Cameras[std::size_t(i)].Place = CameraPlace{
            {i % 100 * 1.5, i / 100 * 1.5}, double(i * 37 % 360), i % 3 == 1 ? std::optional<double>(6) : std::nullopt};
    }
    for (int w = 0; w < 500; ++w)
        p.Site.Walls.push_back({{w % 25 * 6.0, w / 25 * 7.0}, {w % 25 * 6.0 + 4, w / 25 * 7.0}});
    for (int z = 0; z < 20; ++z) {
        const double x = z % 5 * 30.0, y = z / 5 * 30.0;
        p.Site.Zones.push_back({QStringLiteral("Zone %1").arg(z + 1),
                                lens::TDoriLevel(z % 4),
                                {{x, y}, {x + 20, y}, {x + 20, y + 15}, {x, y + 15}}});
    }
    return p;
}

void openPlan(benchmark::State& state, const PlanProject& plan)
{
    if (!WriteProjectFile(planFile(), plan))
        state.SkipWithError("could not write the plan");
    PlanDocument document;
    PlanTableModel model(&document);
    QString error;
    for (auto _ : state) {
        if (!document.Open(planFile(), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    QFile::remove(planFile());
}

void BM_Open10000Cameras(benchmark::State& state)
{
    openPlan(state, project(10000));
}
BENCHMARK(BM_Open10000Cameras)->Unit(benchmark::kMillisecond);

void BM_Open10000PlacedCameras(benchmark::State& state)
{
    openPlan(state, placedProject(10000));
}
BENCHMARK(BM_Open10000PlacedCameras)->Unit(benchmark::kMillisecond);

const bool diskContext = benchsupport::AddDiskFolderContext();

} // namespace
