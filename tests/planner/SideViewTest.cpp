#include "planner/drawings/SideView.h"
#include "planner/drawings/PaintHelpers.h"

#include "customisation/LumCustom.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The strongest level whose stretch (by pick) holds alongM, or -1.
int strongestAt(const lens::LensEnd& end, double alongM, std::optional<lens::DistanceRange> lens::DoriReach::*pick)
{
    for (int level = lens::DoriLevelCount - 1; level >= 0; --level) {
        const std::optional<lens::DistanceRange>& r = end.Dori[level].*pick;
        if (r && alongM >= r->FromM && alongM <= r->ToM.value())
            return level;
    }
    return -1;
}

// Whether a stretch of any level begins or ends within pixels of alongM.
bool nearAnEnd(const lens::LensEnd& end, const SideViewLayout& l, double alongM,
               std::optional<lens::DistanceRange> lens::DoriReach::*pick)
{
    for (const lens::DoriReach& reach : end.Dori) {
        const std::optional<lens::DistanceRange>& r = reach.*pick;
        if (r && (std::fabs(l.X(r->FromM) - l.X(alongM)) < 2 || std::fabs(l.X(*r->ToM) - l.X(alongM)) < 2))
            return true;
    }
    return false;
}

// Under the ground each DORI level is a band only where it is seen: its
// upper half where the head is in the picture, its lower half where the
// feet are, the strongest level over the weaker; elsewhere the bare ground.
// Every column of both halves (and of a zoom's other end's stripe) against
// the lens model's stretches.
TEST(SideView, BandsLieWhereTheLevelsAreSeen)
{
    // A plate camera at a barrier, a car-park camera whose identify level
    // lies in its blind zone, one without a mounting, and a zoom lens.
    lens::CameraSpec plate = mountedCamera(3.4, 12, lens::LensSpec{12, 12}, 15.0);
    lens::CameraSpec carPark = mountedCamera(5, 10, lens::LensSpec{2.8, 2.8}, 10.0);
    lens::CameraSpec unmounted = mountedCamera(0, 10, lens::LensSpec{4, 4});
    unmounted.Mounting.reset();
    const struct {
        const char* name;
        lens::CameraSpec spec;
        int end;
    } cases[] = {
        {"plate camera", plate, 0},
        {"car park", carPark, 0},
        {"no mounting", unmounted, 0},
        {"zoom, wide end", mountedCamera(4, 15, lens::LensSpec{2.8, 12}, 20.0), 0},
        {"zoom, tele end", mountedCamera(4, 15, lens::LensSpec{2.8, 12}, 20.0), 1},
    };
    const DrawingStyle style;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing d = draw(c.spec, SideViewOptions{c.end, true}, QSize(1000, 420));
        ASSERT_TRUE(d.layout.Drawable);
        const SideViewLayout& l = d.layout;
        struct Row {
            const lens::LensEnd& end;
            QRectF rect;
            std::optional<lens::DistanceRange> lens::DoriReach::*pick;
        };
        std::vector<Row> rows{{d.view.Ends[l.End], l.HeadBand, &lens::DoriReach::HeadInView},
                              {d.view.Ends[l.End], l.FeetBand, &lens::DoriReach::FeetInView}};
        if (d.view.EndCount == 2) {
            const lens::LensEnd& other = d.view.Ends[1 - l.End];
            rows.push_back({other, l.OtherHeadBand, &lens::DoriReach::HeadInView});
            rows.push_back({other, l.OtherFeetBand, &lens::DoriReach::FeetInView});
            EXPECT_GT(l.OtherBands.height(), 0);
            EXPECT_GE(l.OtherBands.top(), l.Bands.bottom());
        } else {
            EXPECT_TRUE(l.OtherBands.isEmpty());
        }
        int banded = 0;
        for (const Row& row : rows) {
            ASSERT_GT(row.rect.height(), 3);
            const int y = int(row.rect.center().y());
            // Short of the arrows at the picture's ends.
            for (int x = int(l.Picture.left()) + 14; x < int(l.Picture.right()) - 14; ++x) {
                const double alongM = (x + 0.5 - l.OriginX) / l.PixelsPerMetreX;
                if (nearAnEnd(row.end, l, alongM, row.pick))
                    continue;
                const int level = strongestAt(row.end, alongM, row.pick);
                const QColor want = level >= 0 ? style.Colours.Dori[level] : style.Colours.Ground;
                ASSERT_LT(distance(d.image.pixelColor(x, y), want), 12)
                    << "column " << x << " (" << alongM << " m), level " << level;
                banded += level >= 0;
            }
        }
        EXPECT_GT(banded, 20) << "some band is drawn";
    }
    // The car park's identify level is seen nowhere: no red at all.
    const Drawing carParkDrawing = draw(carPark, {}, QSize(1000, 420));
    const lens::DoriReach& identify = carParkDrawing.view.Ends[0].Dori[lens::doriIdentify];
    ASSERT_TRUE(identify.DistanceM);
    EXPECT_FALSE(identify.FeetInView || identify.HeadInView);
    for (int x = 0; x < carParkDrawing.image.width(); ++x) {
        for (const QRectF& row : {carParkDrawing.layout.HeadBand, carParkDrawing.layout.FeetBand})
            ASSERT_GE(distance(carParkDrawing.image.pixelColor(x, int(row.center().y())),
                               style.Colours.Dori[lens::doriIdentify]),
                      40)
                << x;
    }
}

// The legend says where each level is seen, in the unit shown, or that it
// is not in view or not reached; a zoom lists both ends.
TEST(SideView, LegendSaysWhereEachLevelIsSeen)
{
    DrawingStyle style;
    const lens::CameraView plate = lens::Evaluate(mountedCamera(3.4, 12, lens::LensSpec{12, 12}, 15.0));
    ASSERT_TRUE(plate.Ok());
    const std::array<lens::DoriReach, lens::DoriLevelCount>& dori = plate.Ends[0].Dori;
    // Feet seen from the blind zone's end to where identify is reached,
    // and to the far edge for detect.
    const QString blind = planner::NumberText(plate.Ends[0].Ground->BlindM.value(), 1);
    EXPECT_EQ(planner::LevelText(dori[lens::doriIdentify], lens::doriIdentify, style),
              QStringLiteral("Identify %1\u2013%2 m")
                  .arg(blind, planner::NumberText(dori[lens::doriIdentify].DistanceM.value(), 1)));
    EXPECT_EQ(planner::LevelText(dori[lens::doriDetect], lens::doriDetect, style),
              QStringLiteral("Detect %1\u2013%2 m").arg(blind, planner::NumberText(*plate.Ends[0].Ground->FarM, 1)));
    style.Lengths = planner::LengthFormat::Feet();
    EXPECT_EQ(planner::LevelText(dori[lens::doriDetect], lens::doriDetect, style),
              QStringLiteral("Detect %1\u2013%2 ft")
                  .arg(planner::NumberText(*plate.Ends[0].Ground->BlindM / 0.3048, 1),
                       planner::NumberText(*plate.Ends[0].Ground->FarM / 0.3048, 1)));

    style = DrawingStyle();
    const lens::CameraView carPark = lens::Evaluate(mountedCamera(5, 10, lens::LensSpec{2.8, 2.8}, 10.0));
    EXPECT_EQ(planner::LevelText(carPark.Ends[0].Dori[lens::doriIdentify], lens::doriIdentify, style),
              QStringLiteral("Identify: not in view"));
    // Only the head in view where the level is reached.
    lens::DoriReach headOnly;
    headOnly.DistanceM = 3;
    headOnly.HeadInView = lens::DistanceRange{0, 3};
    EXPECT_EQ(planner::LevelText(headOnly, lens::doriIdentify, style),
              QStringLiteral("Identify: head only, 0.0\u20133.0 m"));
    EXPECT_EQ(planner::LevelText(lens::DoriReach(), lens::doriObserve, style), QStringLiteral("Observe: not reached"));

    // A zoom's full legend still fits a window-sized drawing with both
    // ends' levels.
    const lens::CameraSpec zoom = mountedCamera(6, 25, lens::LensSpec{2.8, 12});
    EXPECT_EQ(draw(zoom, {}, QSize(900, 420)).layout.LegendDetail, SideViewLayout::FullLegend);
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
