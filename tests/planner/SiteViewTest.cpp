// The site plan on screen, worked as a planner works it: cameras dragged
// and aimed with the mouse and moved and turned with the keys, walls and
// zones drawn by clicks, the scale's two points; and what it draws: the
// cones in the levels' colours, cut by a wall.
#include "planner/site/SiteView.h"
#include "planner/site/SiteExport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using planner::SitePoint;
using planner::SiteView;

// 4.8 mm behind a 4.8 mm lens, 1920 pixels: identify to 3.84 m, recognise
// to 7.68 m, observe to 15.4 m, detect to 38.4 m; hung nowhere.
planner::SiteCamera camera(SitePoint at, double azimuth)
{
    planner::SiteCamera c;
    c.Position = at;
    c.AzimuthDeg = azimuth;
    c.SensorWidthMm = 4.8;
    c.SensorHeightMm = 3.6;
    c.FocalMm = 4.8;
    c.HorizontalPixels = 1920;
    return c;
}

// A view with its owner: the edits the view reports are made at once, as
// the plan window makes them (there as undo steps).
struct Site {
    planner::SitePlan plan;
    std::vector<planner::SiteCamera> cameras;
    planner::SiteCoverage coverage;
    SiteView view;

    Site()
    {
        cameras = {camera({0, 0}, 0), camera({10, 0}, 270)};
        plan.Walls = {{{-2, 12}, {2, 12}}};
        view.resize(400, 400);
        view.Drawing().Plan = &plan;
        view.Drawing().Coverage = &coverage;
        refresh();
        // 10 px a metre, the origin in the middle.
        view.FitAll();
        viewport(10, {0, 0});
        QObject::connect(&view, &SiteView::CameraDragged, [this](int i, SitePoint at, bool) {
            cameras[std::size_t(i)].Position = at;
            refresh();
        });
        QObject::connect(&view, &SiteView::CameraAimed, [this](int i, double azimuth, bool) {
            cameras[std::size_t(i)].AzimuthDeg = azimuth;
            refresh();
        });
        view.show();
    }

    void viewport(double pixelsPerMetre, SitePoint centre)
    {
        auto& v = const_cast<planner::SiteViewport&>(view.Viewport());
        v.PixelsPerMetre = pixelsPerMetre;
        v.Centre = centre;
    }

    void refresh()
    {
        std::vector<std::optional<planner::SiteCamera>> seen(cameras.begin(), cameras.end());
        coverage.SetCameras(seen);
        coverage.SetWalls(plan.Walls);
        coverage.SetZones(plan.Zones);
        view.Drawing().Cameras.clear();
        for (std::size_t i = 0; i < cameras.size(); ++i)
            view.Drawing().Cameras.push_back(
                {QStringLiteral("Cam %1").arg(i + 1), cameras[i].Position, cameras[i].AzimuthDeg, true});
        view.update();
    }

    QPoint screen(SitePoint p) const { return view.Viewport().ToScreen(p).toPoint(); }
};

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void drag(QWidget& w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 4; ++step)
        mouse(w, QEvent::MouseMove, from + (to - from) * step / 4);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(SiteViewTest, CamerasAreDraggedAimedAndMovedByKeys)
{
    Site site;
    QSignalSpy selected(&site.view, &SiteView::CameraSelected);
    QSignalSpy dragged(&site.view, &SiteView::CameraDragged);

    // Dragged 5 m east and 2 m north: the owner hears of every move, and
    // once finished.
    drag(site.view, site.screen({0, 0}), site.screen({5, 2}));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
    ASSERT_GE(dragged.count(), 2);
    EXPECT_TRUE(dragged.last().at(2).toBool()) << "the last says the drag is finished";
    EXPECT_FALSE(dragged.first().at(2).toBool());
    EXPECT_NEAR(site.cameras[0].Position.X, 5, 0.1);
    EXPECT_NEAR(site.cameras[0].Position.Y, 2, 0.1);

    // Its handle, 40 px ahead of it, turned to the east.
    const QPointF handle = planner::AimHandle(site.view.Viewport(), site.view.Drawing().Cameras[0]);
    drag(site.view, handle.toPoint(), site.screen({15, 2}));
    EXPECT_NEAR(site.cameras[0].AzimuthDeg, 90, 0.5);

    // The keys: 0.1 m, 1 m with Shift; 1 degree with Ctrl, 15 with Ctrl+Shift.
    site.cameras[0].Position = {5, 2};
    site.cameras[0].AzimuthDeg = 90;
    site.refresh();
    site.view.setFocus();
    QTest::keyClick(&site.view, Qt::Key_Right);
    EXPECT_NEAR(site.cameras[0].Position.X, 5.1, 1e-9);
    QTest::keyClick(&site.view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_NEAR(site.cameras[0].Position.Y, 3, 1e-9);
    QTest::keyClick(&site.view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NEAR(site.cameras[0].AzimuthDeg, 91, 1e-9);
    QTest::keyClick(&site.view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(site.cameras[0].AzimuthDeg, 76, 1e-9);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&site.view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(site.cameras[0].AzimuthDeg, 346, 1e-9) << "kept within 0 to 360";

    // A click on nothing selects nothing; the keys then move nothing.
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({-15, -15}));
    EXPECT_EQ(site.view.Drawing().SelectedCamera, -1);
    QTest::keyClick(&site.view, Qt::Key_Right);
    EXPECT_NEAR(site.cameras[0].Position.X, 5.1, 1e-9);
}

// A plan whose drawing is turned a quarter clockwise is shown turned back,
// so that the drawing reads upright: north points left, east up. The
// mouse, the handle and the keys go the way the screen shows.
TEST(SiteViewTest, APlanShownTurnedWorksTheWayTheScreenShows)
{
    Site site;
    site.plan.Background = planner::SiteBackground{};
    site.plan.Background->RotationDeg = 90;
    site.view.SetTurn(planner::SiteTurn(&site.plan));
    const planner::SiteViewport& v = site.view.Viewport();
    EXPECT_EQ(site.screen({5, 0}), QPoint(200, 150)) << "east is up";
    EXPECT_EQ(site.screen({0, 5}), QPoint(150, 200)) << "north is left";
    const planner::SitePoint back = v.ToPlan(QPointF(231, 117));
    EXPECT_NEAR(v.ToScreen(back).x(), 231, 1e-9);
    EXPECT_NEAR(v.ToScreen(back).y(), 117, 1e-9);
    const QPointF mapped = v.PlanToScreen().map(QPointF(3, -4));
    EXPECT_NEAR(mapped.x(), v.ToScreen({3, -4}).x(), 1e-9);
    EXPECT_NEAR(mapped.y(), v.ToScreen({3, -4}).y(), 1e-9);

    // The second camera looks west (270): on screen, down.
    site.view.SelectCamera(1);
    const QPointF at = v.ToScreen(site.cameras[1].Position);
    const QPointF handle = planner::AimHandle(v, site.view.Drawing().Cameras[1]);
    EXPECT_NEAR(handle.x(), at.x(), 1e-9);
    EXPECT_NEAR(handle.y(), at.y() + planner::AimHandlePx, 1e-9);
    // Its handle dragged to the right of it on screen: south.
    drag(site.view, handle.toPoint(), (at + QPointF(60, 0)).toPoint());
    EXPECT_NEAR(site.cameras[1].AzimuthDeg, 180, 0.5);

    // Up is east, Left north.
    site.view.setFocus();
    QTest::keyClick(&site.view, Qt::Key_Up);
    EXPECT_NEAR(site.cameras[1].Position.X, 10.1, 1e-9);
    EXPECT_NEAR(site.cameras[1].Position.Y, 0, 1e-9);
    QTest::keyClick(&site.view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(site.cameras[1].Position.Y, 1, 1e-9);

    // The whole plan fits in turned: the wall 12 m north lies left.
    site.view.FitAll();
    const QPointF wall = site.view.Viewport().ToScreen({0, 12});
    EXPECT_LT(wall.x(), 200);
    EXPECT_GE(wall.x(), 0);
}

// The view keeps two layers between frames (the other cameras' views, the
// walls and marks): after every kind of change, what it shows is what the
// plan drawn afresh shows.
TEST(SiteViewTest, TheLayersKeptBetweenFramesNeverShowAnOldPlan)
{
    Site site;
    site.cameras.push_back(camera({-8, 6}, 135));
    site.plan.Zones = {{QStringLiteral("Yard"), lens::doriRecognise, {{-6, 2}, {6, 2}, {6, 9}, {-6, 9}}}};
    site.refresh();
    site.view.SelectCamera(0);
    const auto differs = [&](const char* after) {
        const QImage shown = site.view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage fresh(shown.size(), QImage::Format_RGB32);
        QPainter painter(&fresh);
        planner::PaintSite(painter, site.view.Viewport(), site.view.Drawing(), site.view.Style());
        painter.end();
        int off = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = fresh.pixel(x, y);
                off += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                    || std::abs(qBlue(a) - qBlue(b)) > 8;
            }
        }
        EXPECT_LT(off, 20) << after;
    };
    differs("the first frame");
    site.cameras[0].Position = {2, 1}; // the selected camera dragged
    site.refresh();
    differs("the selected camera moved");
    site.cameras[2].Position = {-4, -6}; // another one, as undo moves it
    site.cameras[2].AzimuthDeg = 10;
    site.refresh();
    differs("another camera moved");
    site.view.SelectCamera(2);
    differs("another camera selected");
    site.plan.Walls.push_back({{-10, 4}, {10, 4}});
    site.refresh();
    differs("a wall drawn");
    site.view.Drawing().Cameras[1].Name = QStringLiteral("Renamed");
    site.view.update();
    differs("a camera renamed");
    site.view.ZoomBy(1.5, QPointF(100, 100));
    differs("zoomed");
    site.view.SetTurn(30);
    differs("turned");
    planner::DrawingStyle style = site.view.Style();
    style.Colours.Paper = QColor(250, 240, 200);
    site.view.SetStyle(style);
    differs("another style");
    site.view.Drawing().Overlay = true;
    site.view.update();
    differs("the overlay");
}

// On a crowded plan every word stays readable: no name or zone label covers
// another, a camera's mark or the selected camera's handle; the other
// cameras' names stay where they are while the selected one is dragged.
TEST(SiteViewTest, NamesAndZoneLabelsKeepClearOfEachOtherAndTheMarks)
{
    Site site;
    // 30 px apart at 10 px a metre, closer than a name below its mark
    // leaves room for; the zone's middle on the first camera.
    site.cameras = {camera({0, 0}, 180), camera({3, 0}, 90), camera({0, -3}, 0), camera({-3, 0}, 270),
                    camera({3, -3}, 45)};
    site.plan.Zones = {{QStringLiteral("Door"), lens::doriIdentify, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}},
                       {QStringLiteral("Step"), lens::doriDetect, {{-1, -4}, {4, -4}, {4, 1}, {-1, 1}}}};
    site.refresh();
    site.view.SelectCamera(0);
    const planner::SiteDrawing& drawing = site.view.Drawing();
    const planner::SiteViewport& viewport = site.view.Viewport();
    const planner::SiteLabels labels = planner::PlaceSiteLabels(viewport, drawing, site.view.Style());
    ASSERT_EQ(labels.Names.size(), 5u);
    ASSERT_EQ(labels.Zones.size(), 2u);
    std::vector<QRectF> words = labels.Names;
    words.insert(words.end(), labels.Zones.begin(), labels.Zones.end());
    std::vector<QRectF> marks;
    for (const planner::SiteMark& mark : drawing.Cameras) {
        const QPointF at = viewport.ToScreen(mark.Position);
        marks.push_back(QRectF(at - QPointF(9, 9), QSizeF(18, 18)));
    }
    const QRectF handle(planner::AimHandle(viewport, drawing.Cameras[0]) - QPointF(6, 6), QSizeF(12, 12));
    for (std::size_t i = 0; i < words.size(); ++i) {
        ASSERT_FALSE(words[i].isEmpty()) << i;
        EXPECT_TRUE(viewport.Area.contains(words[i])) << i;
        for (std::size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(words[i].intersects(words[j])) << i << " covers " << j;
        for (std::size_t m = 0; m < marks.size(); ++m)
            EXPECT_FALSE(words[i].intersects(marks[m])) << i << " covers mark " << m;
    }
    // The other names do not know the selected camera's handle: it moves.
    EXPECT_FALSE(words[0].intersects(handle));
    EXPECT_FALSE(words[5].intersects(handle));
    EXPECT_FALSE(words[6].intersects(handle));

    site.cameras[0].Position = {0.5, 1};
    site.refresh();
    const planner::SiteLabels dragged = planner::PlaceSiteLabels(viewport, drawing, site.view.Style());
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(dragged.Names[i], labels.Names[i]) << i;

    // Past the count that can be sorted out, names stay below their marks.
    for (std::size_t i = 0; i < planner::MaxPlacedNames + 1; ++i)
        site.cameras.push_back(camera({double(i % 20) - 10, double(i / 20) - 8}, 0));
    site.refresh();
    const planner::SiteLabels crowded = planner::PlaceSiteLabels(viewport, drawing, site.view.Style());
    EXPECT_TRUE(std::all_of(crowded.Names.begin(), crowded.Names.end(), [](const QRectF& r) { return r.isEmpty(); }));
}

TEST(SiteViewTest, WallsZonesAndTheScaleAreDrawnByClicks)
{
    Site site;
    QSignalSpy walls(&site.view, &SiteView::WallDrawn);
    QSignalSpy zones(&site.view, &SiteView::ZoneDrawn);
    QSignalSpy scale(&site.view, &SiteView::ScalePointsChosen);

    site.view.SetTool(SiteView::Tool::Wall);
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({0, 5}));
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({5, 5}));
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({5, 0}));
    QTest::mouseDClick(&site.view, Qt::LeftButton, {}, site.screen({5, 0}));
    ASSERT_EQ(walls.count(), 1);
    const auto corners = walls.at(0).at(0).value<std::vector<SitePoint>>();
    ASSERT_EQ(corners.size(), 3u) << "the double click's own presses add no corner twice";
    EXPECT_NEAR(corners[1].X, 5, 0.1);
    EXPECT_NEAR(corners[1].Y, 5, 0.1);

    // Esc drops a wall begun; Enter ends one.
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({-5, 5}));
    QTest::keyClick(&site.view, Qt::Key_Escape);
    EXPECT_TRUE(site.view.Sketch().empty());
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({-5, 5}));
    QTest::keyClick(&site.view, Qt::Key_Return);
    EXPECT_EQ(walls.count(), 1) << "one corner makes no wall";

    // From the keyboard: the arrows move the cross from the middle of the
    // plan (0.1 m, Shift 1 m), Space sets a corner, Enter ends the wall.
    site.view.SetTool(SiteView::Tool::Wall);
    site.view.setFocus();
    QTest::keyClick(&site.view, Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&site.view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&site.view, Qt::Key_Up);
    QTest::keyClick(&site.view, Qt::Key_Space);
    QTest::keyClick(&site.view, Qt::Key_Return);
    ASSERT_EQ(walls.count(), 2);
    const auto typed = walls.at(1).at(0).value<std::vector<SitePoint>>();
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_NEAR(typed[1].X - typed[0].X, 3, 1e-9);
    EXPECT_NEAR(typed[1].Y - typed[0].Y, 0.1, 1e-9);

    site.view.SetTool(SiteView::Tool::Zone);
    for (SitePoint p : {SitePoint{0, 0}, SitePoint{4, 0}, SitePoint{4, 3}})
        QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen(p));
    QTest::keyClick(&site.view, Qt::Key_Enter);
    ASSERT_EQ(zones.count(), 1);
    EXPECT_EQ(zones.at(0).at(0).value<std::vector<SitePoint>>().size(), 3u);

    // Without a scale a unit of the drawing is 5 cm: 4 m are 80 units.
    site.view.SetTool(SiteView::Tool::Scale);
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({0, 0}));
    QTest::mouseClick(&site.view, Qt::LeftButton, {}, site.screen({4, 0}));
    ASSERT_EQ(scale.count(), 1);
    const auto from = scale.at(0).at(0).value<SitePoint>();
    const auto to = scale.at(0).at(1).value<SitePoint>();
    EXPECT_NEAR(std::hypot(to.X - from.X, to.Y - from.Y), 80, 2);
}

// What the plan draws: a camera's cone in its levels' colours where it
// sees, and nothing of it behind a wall or behind the camera.
TEST(SiteViewTest, TheConesAreDrawnWhereTheCameraSeesAndCutByWalls)
{
    Site site;
    site.cameras.resize(1);
    site.refresh();
    QImage shot(site.view.size(), QImage::Format_RGB32);
    site.view.render(&shot);
    // Away from the grid's lines (every 5 m here).
    const QColor paper = site.view.Style().Colours.Paper;
    const auto tinted = [&](SitePoint p) { return shot.pixelColor(site.screen(p)) != paper; };
    EXPECT_TRUE(tinted({0.7, 2.3})) << "identify, right in front";
    EXPECT_TRUE(tinted({0.7, 9.3})) << "observe, before the wall";
    EXPECT_FALSE(tinted({0.7, 14.3})) << "behind the wall";
    EXPECT_TRUE(tinted({4.3, 14.3})) << "beside the wall's shadow";
    EXPECT_FALSE(tinted({0.7, -5.7})) << "behind the camera";
    EXPECT_FALSE(tinted({8.3, 5.7})) << "outside its angle";
    // The strongest colour where it identifies.
    const QColor identify = shot.pixelColor(site.screen({0.7, 2.3}));
    const QColor observe = shot.pixelColor(site.screen({0.7, 9.3}));
    EXPECT_LT(identify.green(), observe.green()) << "identify is drawn redder than observe";
}

// The plan exported for other programs: a PNG at twice its pixels and an
// SVG that reads back, both with the cones; anything else is refused.
TEST(SiteViewTest, ThePlanIsExportedAsPngAndSvg)
{
    Site site;
    QTemporaryDir dir;
    QString error;
    const QString png = dir.filePath(QStringLiteral("site.png"));
    ASSERT_TRUE(planner::ExportSitePlan(png, site.view.Drawing(), site.view.Style(), &error)) << error.toStdString();
    const QImage picture(png);
    ASSERT_EQ(picture.size(), planner::SiteExportSize * 2);
    int tinted = 0;
    const auto& dori = site.view.Style().Colours.Dori;
    for (int y = 0; y < picture.height(); y += 8) {
        for (int x = 0; x < picture.width(); x += 8) {
            const QColor c = picture.pixelColor(x, y);
            // In a level's hue; the grid is grey.
            tinted += c.saturation() > 20 && std::any_of(dori.begin(), dori.end(), [&](const QColor& level) {
                          return std::abs(c.hue() - level.hue()) < 12;
                      });
        }
    }
    EXPECT_GT(tinted, 100) << "the cones are in it";

    const QString svg = dir.filePath(QStringLiteral("site.svg"));
    ASSERT_TRUE(planner::ExportSitePlan(svg, site.view.Drawing(), site.view.Style(), &error)) << error.toStdString();
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox().size(), planner::SiteExportSize);

    const QString pdf = dir.filePath(QStringLiteral("site.pdf"));
    EXPECT_FALSE(planner::ExportSitePlan(pdf, site.view.Drawing(), site.view.Style(), &error));
    EXPECT_EQ(error, pdf + QStringLiteral(" could not be written: a plan is exported as .png or .svg"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
    EXPECT_FALSE(planner::ExportSitePlan(dir.filePath(QStringLiteral("taken.png")), site.view.Drawing(),
                                         site.view.Style(), &error));
    EXPECT_TRUE(error.startsWith(dir.filePath(QStringLiteral("taken.png")) + QStringLiteral(" could not be written: ")))
        << error.toStdString();
}

} // namespace
