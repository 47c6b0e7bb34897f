// The site plan's coverage: a 100 m x 100 m site with 100 cameras, 500 wall
// segments and 20 zones, all of it at once and again while one camera is
// dragged.
#include "bench/BenchMain.h"
#include "planner/site/SiteCoverage.h"
#include "planner/site/SitePainter.h"
#include "planner/site/SitePictureFile.h"
#include "planner/site/SiteView.h"

#include <QBuffer>
#include <QLinearGradient>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Site {
    std::vector<std::optional<planner::SiteCamera>> Cameras;
    std::vector<planner::SiteWall> Walls;
    std::vector<planner::SiteZone> Zones;
};

Site makeSite()
{
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> across(0, 100);
    std::uniform_real_distribution<double> turn(0, 360);
    std::uniform_real_distribution<double> length(1, 10);
    std::uniform_real_distribution<double> focal(2.8, 12);
    Site site;
    for (int i = 0; i < 100; ++i) {
        planner::SiteCamera c;
        c.Position = {across(random), across(random)};
        c.AzimuthDeg = turn(random);
        c.MountHeightM = 3 + i % 4;
        c.TiltDeg = 10 + i % 20;
        c.SensorWidthMm = 5.12;
        c.SensorHeightMm = 2.88;
        c.FocalMm = focal(random);
        c.HorizontalPixels = 1920;
        site.Cameras.push_back(c);
    }
    for (int i = 0; i < 500; ++i) {
        const planner::SitePoint from{across(random), across(random)};
        const double a = turn(random) * 3.14159265358979 / 180;
        const double l = length(random);
        site.Walls.push_back({from, {from.X + l * std::cos(a), from.Y + l * std::sin(a)}});
    }
    for (int i = 0; i < 20; ++i) {
        const double x = across(random) * 0.8;
        const double y = across(random) * 0.8;
        site.Zones.push_back({QStringLiteral("Zone %1").arg(i),
                              lens::TDoriLevel(i % 4),
                              {{x, y}, {x + 20, y}, {x + 20, y + 15}, {x, y + 15}}});
    }
    return site;
}

// Everything from nothing: each camera's view cut by the walls, the unions
// of the four levels and the shares of every zone.
void BM_Coverage100Cameras500Walls(benchmark::State& state)
{
    const Site site = makeSite();
    for (auto _ : state) {
        planner::SiteCoverage coverage;
        coverage.SetCameras(site.Cameras);
        coverage.SetWalls(site.Walls);
        coverage.SetZones(site.Zones);
        double sum = 0;
        for (std::size_t i = 0; i < site.Zones.size(); ++i)
            sum += coverage.Shares(i).Percent[0];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Coverage100Cameras500Walls)->Unit(benchmark::kMillisecond);

// One step of a drag: the camera moved, its view cut again, the shares of
// the zones it saw or sees made again, and every camera's regions to draw.
void BM_DragOneCamera(benchmark::State& state)
{
    const Site site = makeSite();
    planner::SiteCoverage coverage;
    coverage.SetCameras(site.Cameras);
    coverage.SetWalls(site.Walls);
    coverage.SetZones(site.Zones);
    for (std::size_t i = 0; i < site.Zones.size(); ++i)
        coverage.Shares(i);
    planner::SiteCamera dragged = *site.Cameras[0];
    int step = 0;
    for (auto _ : state) {
        dragged.Position.X = 20 + (step++ % 100) * 0.1;
        coverage.SetCamera(0, dragged);
        double sum = 0;
        for (std::size_t i = 0; i < site.Zones.size(); ++i)
            sum += coverage.Shares(i).Percent[0];
        for (std::size_t camera = 0; camera < site.Cameras.size(); ++camera) {
            for (int level = 0; level < lens::DoriLevelCount; ++level)
                sum += double(coverage.CameraSees(camera, level).size());
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DragOneCamera)->Unit(benchmark::kMillisecond);

// The site as the plan's view draws it, its first camera selected and
// dragged a step east at each Drag.
struct DraggedSite {
    Site Made = makeSite();
    planner::SitePlan Plan;
    planner::SiteCoverage Coverage;
    planner::SiteCamera Dragged = *Made.Cameras[0];
    int Step = 0;

    explicit DraggedSite(planner::SiteDrawing& drawing)
    {
        Plan.Walls = Made.Walls;
        Plan.Zones = Made.Zones;
        Coverage.SetCameras(Made.Cameras);
        Coverage.SetWalls(Made.Walls);
        Coverage.SetZones(Made.Zones);
        drawing.Plan = &Plan;
        drawing.Coverage = &Coverage;
        drawing.SelectedCamera = 0;
        for (std::size_t i = 0; i < Made.Cameras.size(); ++i)
            drawing.Cameras.push_back(
                {QStringLiteral("Camera %1").arg(i + 1), Made.Cameras[i]->Position, Made.Cameras[i]->AzimuthDeg, true});
    }

    // The camera's view and the zones' shares made again.
    void Drag(planner::SiteDrawing& drawing)
    {
        Dragged.Position.X = 20 + (Step++ % 100) * 0.1;
        Coverage.SetCamera(0, Dragged);
        drawing.Cameras[0].Position = Dragged.Position;
        for (std::size_t i = 0; i < Made.Zones.size(); ++i)
            benchmark::DoNotOptimize(Coverage.Shares(i));
    }
};

// A frame of the plan while a camera is dragged: the camera's view and the
// zones' shares made again, then the whole plan painted at 1280 x 800 with
// every cone, wall and zone.
void BM_RedrawWhileDragging(benchmark::State& state)
{
    planner::SiteDrawing drawing;
    DraggedSite site(drawing);
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const planner::SiteViewport viewport = planner::SiteViewport::Fitting(QRectF(frame.rect()),
                                                                          planner::SiteBounds(drawing));
    const planner::DrawingStyle style;
    for (auto _ : state) {
        site.Drag(drawing);
        QPainter painter(&frame);
        planner::PaintSite(painter, viewport, drawing, style);
    }
}
BENCHMARK(BM_RedrawWhileDragging)->Unit(benchmark::kMillisecond);

// The same frame as the plan's view draws it while its selected camera is
// dragged: the layers it keeps (the other cameras' views; the walls and
// marks) stay, so that it draws the dragged camera's view and the zones.
void BM_ViewFrameWhileDragging(benchmark::State& state)
{
    planner::SiteView view;
    view.resize(1280, 800);
    DraggedSite site(view.Drawing());
    view.SelectCamera(0);
    view.FitAll();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        site.Drag(view.Drawing());
        view.render(&frame);
    }
}
BENCHMARK(BM_ViewFrameWhileDragging)->Unit(benchmark::kMillisecond);

// A 20-megapixel picture under the plan (5472 x 3648, a drawing's lines on
// white), as a JPEG (Arg 0) or a PNG (Arg 1): read, checked and decoded to
// what is shown.
void BM_Open20MegapixelBackground(benchmark::State& state)
{
    static const std::array<QByteArray, 2> files = [] {
        QImage image(5472, 3648, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 3));
        for (int x = 0; x < image.width(); x += 97)
            painter.drawLine(x, 0, image.width() - x, image.height());
        painter.end();
        std::array<QByteArray, 2> bytes;
        for (int i = 0; i < 2; ++i) {
            QBuffer buffer(&bytes[std::size_t(i)]);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, i == 0 ? "jpeg" : "png");
        }
        return bytes;
    }();
    const QByteArray& bytes = files[std::size_t(state.range(0))];
    for (auto _ : state) {
        planner::SitePicture picture;
        QString error;
        if (!planner::DecodeSitePicture(bytes, 1, QStringLiteral("background"), picture, &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(picture.Image.constBits());
    }
    state.counters["megabytes"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_Open20MegapixelBackground)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
