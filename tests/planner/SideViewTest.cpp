#include "planner/SideView.h"
#include "planner/PaintHelpers.h"

#include "customisation/LumCustom.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using planner::DrawingStyle;
using planner::SideView;
using planner::SideViewLayout;
using planner::SideViewOptions;

lens::CameraSpec mountedCamera(double height, double distance, std::optional<lens::LensSpec> lensSpec,
                               std::optional<double> tilt = std::nullopt, double objectHeight = 1.7)
{
    lens::CameraSpec spec;
    spec.Sensor.Chip = ccs1_3;
    spec.Pixels = {1920, 1080};
    spec.Lens = lensSpec;
    spec.DistanceM = distance;
    if (!lensSpec)
        spec.SceneWidthM = 6;
    spec.Mounting = lens::MountingSpec{height, objectHeight, tilt};
    return spec;
}

struct Drawing {
    lens::CameraSpec spec;
    lens::CameraView view;
    SideViewOptions options;
    SideViewLayout layout;
    QImage image;
};

Drawing draw(const lens::CameraSpec& spec, SideViewOptions options = {}, QSize size = QSize(900, 420),
             const DrawingStyle& style = DrawingStyle())
{
    Drawing d{spec, lens::Evaluate(spec), options, {}, QImage(size, QImage::Format_RGB32)};
    d.image.fill(Qt::black);
    QPainter painter(&d.image);
    SideView::Paint(painter, QRectF(d.image.rect()), d.spec, d.view, options, style);
    d.layout = SideView::Layout(QRectF(d.image.rect()), d.spec, d.view, options, style);
    return d;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QColor pixel(const QImage& image, double x, double y)
{
    return image.pixelColor(int(std::floor(x)), int(std::floor(y)));
}

// Where a line drawn in colour crosses the row y (lines steeper than 45
// degrees) or the column x (flatter ones) next to where it is expected:
// the pixel nearest the colour along the scan, as a distance from expected.
double lineOffset(const QImage& image, QPointF expected, QPointF direction, const QColor& colour)
{
    const bool steep = std::fabs(direction.y()) > std::fabs(direction.x());
    double best = 0;
    int bestDistance = 1 << 30;
    for (int k = -4; k <= 4; ++k) {
        const QPoint at = steep ? QPoint(int(std::floor(expected.x())) + k, int(std::floor(expected.y()))) :
                                  QPoint(int(std::floor(expected.x())), int(std::floor(expected.y())) + k);
        const int d = distance(image.pixelColor(at), colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = steep ? at.x() + 0.5 - expected.x() : at.y() + 0.5 - expected.y();
        }
    }
    return best;
}

// Where a stripe of the drawing changes from one colour to another, scanning
// a row from the left: the first column of the second colour after the first.
std::optional<int> change(const QImage& image, int y, const QColor& from, const QColor& to, int start = 0)
{
    bool seenFrom = false;
    for (int x = start; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (distance(c, from) < 12)
            seenFrom = true;
        else if (seenFrom && distance(c, to) < 12)
            return x;
    }
    return std::nullopt;
}

// The wedge's edges are drawn from the tilt and the vertical angle; the
// lens model computes where they meet the ground. Both must agree with the
// scale, to a pixel: the lower edge passes through the blind zone's end,
// the upper edge through the far edge, and the stripe under the ground
// changes colour there.
TEST(SideView, WedgeEdgesMeetTheGroundAtTheBlindAndFarDistances)
{
    struct Case {
        const char* name;
        lens::CameraSpec spec;
        int end;
    };
    const Case cases[] = {
        {"aimed at the object", mountedCamera(8, 10, lens::LensSpec{4, 4}), 0},
        {"tilted steeply", mountedCamera(5, 12, lens::LensSpec{6, 6}, 40.0), 0},
        {"zoom, tele end", mountedCamera(6, 15, lens::LensSpec{2.8, 12}, 25.0), 1},
        {"scene width given", mountedCamera(4, 6, std::nullopt, 30.0), 0},
    };
    const DrawingStyle style;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing d = draw(c.spec, SideViewOptions{c.end, true});
        ASSERT_TRUE(d.view.Ok());
        ASSERT_TRUE(d.layout.Drawable);
        const lens::GroundCoverage& g = *d.view.Ends[c.end].Ground;
        ASSERT_TRUE(g.BlindM && g.FarM);
        ASSERT_LT(*g.FarM, d.layout.RightM) << "the far edge must lie within the drawing for this case";
        const QPointF camera = d.layout.Camera();
        for (const double groundM : {*g.BlindM, *g.FarM}) {
            const QPointF ground(d.layout.X(groundM), d.layout.GroundY);
            // A little way up the edge from the ground, where nothing else
            // is drawn over it.
            for (const double share : {0.03, 0.08}) {
                const QPointF expected = ground + (camera - ground) * share;
                EXPECT_LE(std::fabs(lineOffset(d.image, expected, camera - ground, style.Colours.TitleEnd)), 1.0)
                    << "ground at " << groundM << " m, " << share << " of the way up";
            }
        }
        const int stripe = int(d.layout.Coverage.center().y());
        const std::optional<int> blindEnds = change(d.image, stripe, style.Colours.Blind, style.Colours.Seen);
        const std::optional<int> farEnds = change(d.image, stripe, style.Colours.Seen, style.Colours.Ground,
                                                  int(d.layout.X(*g.BlindM)) + 2);
        ASSERT_TRUE(blindEnds && farEnds);
        EXPECT_NEAR(*blindEnds, d.layout.X(*g.BlindM), 1.0);
        EXPECT_NEAR(*farEnds, d.layout.X(*g.FarM), 1.0);
    }
}

// Under the ground each DORI level is a band up to the distance it is
// reached: nearest the mast the strongest (identify), then recognise,
// observe and detect, then the bare ground.
TEST(SideView, BandsChangeColourAtTheDoriDistances)
{
    lens::CameraSpec spec = mountedCamera(3, 20, lens::LensSpec{2.8, 2.8});
    spec.Pixels = {1280, 720};
    const DrawingStyle style;
    const Drawing d = draw(spec, {}, QSize(1000, 380));
    ASSERT_TRUE(d.layout.Drawable);
    const lens::LensEnd& end = d.view.Ends[0];
    const int row = int(d.layout.Bands.center().y());
    int checked = 0;
    for (int level = 0; level < lens::DoriLevelCount; ++level) {
        const std::optional<double> reach = end.Dori[level].DistanceM;
        ASSERT_TRUE(reach.has_value());
        if (*reach >= d.layout.RightM)
            continue;
        const double x = d.layout.X(*reach);
        const QColor beyond = level == 0 ? style.Colours.Ground : style.Colours.Dori[level - 1];
        EXPECT_LT(distance(pixel(d.image, x - 2, row), style.Colours.Dori[level]), 12) << level;
        EXPECT_LT(distance(pixel(d.image, x + 2, row), beyond), 12) << level;
        ++checked;
    }
    EXPECT_GE(checked, 3) << "the drawing should show most levels' ends for this camera";
}

// The topmost pixel of the person's figure, scanning its middle column up
// from the body while the colour stays the figure's (over a pixel's gap
// between body and head).
double figureTop(const QImage& image, double x, double fromY, const QColor& colour)
{
    const auto figure = [&](int y) { return y >= 0 && distance(image.pixelColor(int(x), y), colour) < 100; };
    int y = int(fromY);
    while (figure(y - 1) || figure(y - 2))
        --y;
    return y;
}

TEST(SideView, PersonOfTheObjectsHeightStandsAtTheObjectsDistance)
{
    struct Case {
        lens::CameraSpec spec;
        bool inView;
    };
    const Case cases[] = {
        {mountedCamera(4, 12, lens::LensSpec{4, 4}), true},
        {mountedCamera(6, 8, lens::LensSpec{8, 8}, std::nullopt, 1.2), true},
        // Tilted to look steeply down: the object, further off, is not in
        // the picture and is drawn in the warning colour.
        {mountedCamera(6, 25, lens::LensSpec{8, 8}, 60.0), false},
    };
    const DrawingStyle style;
    for (const Case& c : cases) {
        const Drawing d = draw(c.spec);
        ASSERT_TRUE(d.layout.Drawable);
        ASSERT_EQ(d.view.Ends[0].Ground->ObjectInView, c.inView);
        const QColor colour = c.inView ? style.Colours.Ink : style.Colours.Warning;
        const double x = d.layout.X(c.spec.DistanceM.value());
        // The legs stand apart: the head's column is the middle.
        EXPECT_LT(distance(pixel(d.image, x, d.layout.Y(c.spec.Mounting->ObjectHeightM * 0.7)), colour), 60);
        EXPECT_NEAR(figureTop(d.image, x, d.layout.Y(c.spec.Mounting->ObjectHeightM * 0.7), colour),
                    d.layout.Y(c.spec.Mounting->ObjectHeightM), 2.0);
    }
}

// Whatever the camera, the drawing keeps the mast, the camera and the
// object inside the picture, fits what matters and stays sane.
TEST(SideView, EdgeCasesDrawSanely)
{
    struct Case {
        const char* name;
        lens::CameraSpec spec;
    };
    lens::CameraSpec unmounted = mountedCamera(0, 10, lens::LensSpec{4, 4});
    unmounted.Mounting.reset();
    lens::CameraSpec tele = mountedCamera(3, 999, lens::LensSpec{50, 50});
    const Case cases[] = {
        {"the upper edge above the horizon", mountedCamera(3, 20, lens::LensSpec{4, 4}, 0.0)},
        {"camera on the ground", mountedCamera(0, 10, lens::LensSpec{4, 4})},
        {"object above the camera", mountedCamera(1, 10, lens::LensSpec{4, 4}, std::nullopt, 3)},
        {"tilt past the vertical", mountedCamera(5, 10, lens::LensSpec{4, 4}, 120.0)},
        {"looking back level", mountedCamera(5, 10, lens::LensSpec{4, 4}, 180.0)},
        {"looking straight up", mountedCamera(5, 10, lens::LensSpec{4, 4}, -90.0)},
        {"straight down", mountedCamera(12, 0, lens::LensSpec{2.8, 2.8}, 90.0)},
        {"a kilometre off", tele},
        {"tall mast, near object", mountedCamera(60, 2, lens::LensSpec{2.8, 2.8})},
        {"no mounting", unmounted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing d = draw(c.spec);
        ASSERT_TRUE(d.view.Ok()) << lens::ProblemText(d.view.Problem);
        const SideViewLayout& l = d.layout;
        ASSERT_TRUE(l.Drawable);
        const QRectF room = l.Picture.adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(QRectF(d.image.rect()).contains(l.Picture));
        EXPECT_TRUE(room.contains(l.Camera()));
        EXPECT_TRUE(room.contains(QPointF(l.X(l.ObjectDistanceM), l.GroundY)));
        EXPECT_LE(l.Y(l.ObjectHeightM), l.GroundY);
        EXPECT_GE(l.Y(l.ObjectHeightM), l.Picture.top());
        EXPECT_LT(l.LeftM, 0);
        EXPECT_GT(l.RightM, l.ObjectDistanceM);
        EXPECT_GE(l.HeightFactor, 1);
        // The mast or the object's distance take a fair share of the
        // picture: nothing far off squeezes them into a corner.
        EXPECT_TRUE(l.X(std::max(l.ObjectDistanceM, 1.0)) - l.X(0) >= l.Picture.width() / 8
                    || l.GroundY - l.Camera().y() >= l.Picture.height() / 2);
    }
    // A small drawing keeps its room for the picture: the legend shrinks
    // to the levels' names, then goes.
    const lens::CameraSpec zoom = mountedCamera(6, 25, lens::LensSpec{2.8, 12});
    EXPECT_EQ(draw(zoom, {}, QSize(900, 420)).layout.LegendDetail, SideViewLayout::FullLegend);
    EXPECT_EQ(draw(zoom, {}, QSize(360, 200)).layout.LegendDetail, SideViewLayout::ShortLegend);
    EXPECT_EQ(draw(zoom, {}, QSize(200, 90)).layout.LegendDetail, SideViewLayout::NoLegend);
    EXPECT_GE(draw(zoom, {}, QSize(360, 200)).layout.Picture.height(), 60);

    // A far edge well beyond the object runs off the drawing with an arrow.
    const Drawing far = draw(mountedCamera(3, 10, lens::LensSpec{12, 12}, 8.0));
    ASSERT_TRUE(far.view.Ends[0].Ground->FarM);
    EXPECT_GT(*far.view.Ends[0].Ground->FarM, far.layout.RightM);
    const DrawingStyle style;
    const int stripe = int(far.layout.Coverage.center().y());
    EXPECT_LT(distance(far.image.pixelColor(int(far.layout.Picture.right()) - 2, stripe), style.Colours.Warning), 60);
}

// The distance ticks fall on round lengths of the unit shown, from the
// mast on: metres or feet.
TEST(SideView, TicksFallOnRoundLengthsOfTheUnit)
{
    for (const planner::LengthFormat& unit : {planner::LengthFormat::Metres(), planner::LengthFormat::Feet()}) {
        DrawingStyle style;
        style.Lengths = unit;
        const Drawing d = draw(mountedCamera(5, 30, lens::LensSpec{4, 4}), {}, QSize(900, 420), style);
        ASSERT_TRUE(d.layout.Drawable);
        const int row = int(d.layout.Ticks.top()) + 2;
        std::vector<double> ticks;
        for (int x = int(d.layout.Picture.left()); x < int(d.layout.Picture.right()); ++x) {
            if (distance(d.image.pixelColor(x, row), style.Colours.Ink) < 120
                && (ticks.empty() || x - ticks.back() > 3))
                ticks.push_back(x);
        }
        ASSERT_GE(ticks.size(), 4u) << unit.Suffix.toStdString();
        const double pixelsPerUnit = d.layout.PixelsPerMetreX * unit.MetresPerUnit;
        const double step = (ticks[2] - ticks[1]) / pixelsPerUnit;
        EXPECT_NEAR(step, planner::NiceStep(step * 0.98), step * 0.02) << unit.Suffix.toStdString();
        const auto mast = std::find_if(ticks.begin(), ticks.end(),
                                       [&](double x) { return std::fabs(x + 0.5 - d.layout.X(0)) <= 1; });
        EXPECT_NE(mast, ticks.end()) << "a tick at the mast";
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NEAR((ticks[i] - ticks[i - 1]) / pixelsPerUnit, step, 1.5 / pixelsPerUnit);
    }
}

TEST(SideView, WhatCannotBeDrawnGivesAMessageNotAPicture)
{
    lens::CameraSpec broken = mountedCamera(4, 10, lens::LensSpec{4, 4});
    broken.SceneWidthM = 5; // three of lens, distance and width
    const Drawing problem = draw(broken);
    EXPECT_FALSE(problem.layout.Drawable);
    // Too small an area for a drawing, and none at all.
    const Drawing tiny = draw(mountedCamera(4, 10, lens::LensSpec{4, 4}), {}, QSize(30, 20));
    EXPECT_FALSE(tiny.layout.Drawable);
    const lens::CameraSpec spec = mountedCamera(4, 10, lens::LensSpec{4, 4});
    const lens::CameraView view = lens::Evaluate(spec);
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    SideView::Paint(painter, QRectF(), spec, view, {}, DrawingStyle());
    EXPECT_FALSE(SideView::Layout(QRectF(), spec, view, {}, DrawingStyle()).Drawable);
    // An end that the lens does not have is its only one.
    EXPECT_EQ(draw(spec, SideViewOptions{5, true}).layout.End, 0);
    EXPECT_EQ(draw(spec, SideViewOptions{-1, true}).layout.End, 0);
}

// The widget holds its camera, draws at its own size and in the colours of
// the branding it is given.
TEST(SideView, WidgetFollowsItsSizeAndTheBrandingsColours)
{
    TLumCustom custom;
    custom.Colors()->fColorTitleEnd = 0x0000C0; // $00BBGGRR: a strong red
    DrawingStyle style;
    style.Colours = planner::PlanColours::FromCustom(&custom);
    EXPECT_EQ(style.Colours.TitleEnd, QColor(0xC0, 0, 0));

    SideView view;
    view.SetStyle(style);
    const lens::CameraSpec spec = mountedCamera(8, 10, lens::LensSpec{4, 4});
    const lens::CameraView evaluated = lens::Evaluate(spec);
    view.SetCamera(spec, evaluated);
    for (const QSize size : {QSize(700, 320), QSize(420, 240)}) {
        view.resize(size);
        const QImage shot = view.grab().toImage();
        ASSERT_EQ(shot.size(), size);
        const SideViewLayout l = SideView::Layout(QRectF(QPointF(0, 0), QSizeF(size)), spec, evaluated, {}, style);
        const lens::GroundCoverage& g = *evaluated.Ends[0].Ground;
        // The lower edge in the branding's colour, where it meets the ground.
        const QPointF ground(l.X(*g.BlindM), l.GroundY);
        const QPointF expected = ground + (l.Camera() - ground) * 0.05;
        EXPECT_LE(std::fabs(lineOffset(shot, expected, l.Camera() - ground, style.Colours.TitleEnd)), 1.0);
        EXPECT_LT(distance(pixel(shot, expected.x(), expected.y()), QColor(0xC0, 0, 0)), 160);
    }
}

} // namespace
