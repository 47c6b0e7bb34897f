#include "planner/drawings/TopView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using planner::DrawingStyle;
using planner::TopView;
using planner::TopViewLayout;
using planner::TopViewOptions;

constexpr double DegToRad = 0.017453292519943295769;

lens::CameraSpec camera(double distance, lens::LensSpec lensSpec, std::optional<double> height = 4)
{
    lens::CameraSpec spec;
    spec.Sensor.Chip = ccs1_3;
    spec.Pixels = {1280, 720};
    spec.Lens = lensSpec;
    spec.DistanceM = distance;
    if (height)
        spec.Mounting = lens::MountingSpec{*height, lens::DefaultObjectHeightM, std::nullopt};
    return spec;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Which of the candidate colours a pixel is nearest to.
int nearest(const QColor& pixel, const std::vector<QColor>& candidates)
{
    int best = 0;
    for (int i = 1; i < int(candidates.size()); ++i) {
        if (distance(pixel, candidates[i]) < distance(pixel, candidates[best]))
            best = i;
    }
    return best;
}

struct Drawing {
    lens::CameraSpec spec;
    lens::CameraView view;
    TopViewLayout layout;
    QImage image;

    QColor at(double alongM, double acrossM) const
    {
        const QPointF p = layout.At(alongM, acrossM);
        return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
    }
    // A point radiusPx pixels from the camera at angleDeg from the axis.
    QColor atPixels(double radiusPx, double angleDeg) const
    {
        const QPointF p = layout.Camera
            + QPointF(radiusPx * std::cos(angleDeg * DegToRad), -radiusPx * std::sin(angleDeg * DegToRad));
        return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
    }
};

Drawing draw(const lens::CameraSpec& spec, TopViewOptions options = {}, QSize size = QSize(520, 420))
{
    Drawing d{spec, lens::Evaluate(spec), {}, QImage(size, QImage::Format_RGB32)};
    d.image.fill(Qt::black);
    QPainter painter(&d.image);
    TopView::Paint(painter, QRectF(d.image.rect()), d.spec, d.view, options, DrawingStyle());
    d.layout = TopView::Layout(QRectF(d.image.rect()), d.spec, d.view, options, DrawingStyle());
    return d;
}

// The cone opens at the camera's horizontal angle: just inside its edge is
// the view, just outside the empty ground.
TEST(TopView, ConeOpensAtTheHorizontalAngle)
{
    const DrawingStyle style;
    for (const double focal : {2.8, 6.0, 12.0}) {
        const Drawing d = draw(camera(15, {focal, focal}));
        ASSERT_TRUE(d.layout.Drawable);
        const double half = d.view.Ends[0].HorizontalAngleDeg / 2;
        EXPECT_DOUBLE_EQ(d.layout.HalfAngleDeg, half);
        const double radius = d.layout.RadiusM * d.layout.PixelsPerMetre;
        for (const double side : {1.0, -1.0}) {
            // Two degrees either side of the edge, well out along it.
            const double r = radius * 0.93;
            const double margin = std::max(2.0, 4 / r / DegToRad);
            EXPECT_GT(distance(d.atPixels(r, side * (half - margin)), style.Colours.Sky), 20) << focal << " mm, inside";
            // The distance labels run along the lower edge, outside it.
            if (side > 0) {
                EXPECT_LT(distance(d.atPixels(r, half + margin), style.Colours.Sky), 4) << focal << " mm, outside";
            }
        }
    }
}

// The strongest level seen at alongM (planner::LevelSeen), or 4 for none.
int strongestAt(const lens::LensEnd& end, double alongM)
{
    for (int level = lens::DoriLevelCount - 1; level >= 0; --level) {
        const std::optional<lens::DistanceRange> r = planner::LevelSeen(end.Dori[level]);
        if (r && alongM >= r->FromM && alongM <= r->ToM.value())
            return level;
    }
    return lens::DoriLevelCount;
}

// The DORI levels are rings of the cone where each is seen: a few pixels
// inside and outside either end of a level's stretch the colour is the
// strongest level seen there, or the bare cone.
TEST(TopView, RingsLieWhereTheLevelsAreSeen)
{
    const DrawingStyle style;
    // Without a mounting (the feet seen from 1.7 m / tan(v/2) on) and a
    // camera 3 m up looking level (the blind zone not hatched by a mounting
    // of its own: looking level, it is where the feet come into view).
    const struct {
        const char* name;
        lens::CameraSpec spec;
    } cases[] = {
        {"no mounting", camera(30, {2.8, 2.8}, std::nullopt)},
        {"zoom tele end, no mounting", camera(30, {2.8, 8}, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing d = draw(c.spec, {}, QSize(700, 600));
        ASSERT_TRUE(d.layout.Drawable);
        const lens::LensEnd& end = d.view.Ends[d.layout.End];
        std::vector<QColor> candidates(style.Colours.Dori.begin(), style.Colours.Dori.end());
        // The cone without a level: the wedge's tint on the sky, between the
        // camera and where the feet come into view.
        const double feetFrom = end.FeetInView.value().FromM * d.layout.PixelsPerMetre;
        ASSERT_GT(feetFrom, 12);
        const double angle = d.layout.HalfAngleDeg / 2; // off the axis, where the object and its label are
        candidates.push_back(d.atPixels(feetFrom - 5, angle));
        int checked = 0;
        for (int level = 0; level < lens::DoriLevelCount; ++level) {
            const std::optional<lens::DistanceRange> seen = planner::LevelSeen(end.Dori[level]);
            ASSERT_TRUE(seen && seen->ToM);
            for (const double edgeM : {seen->FromM, *seen->ToM}) {
                const double r = edgeM * d.layout.PixelsPerMetre;
                if (r >= d.layout.RadiusM * d.layout.PixelsPerMetre - 4 || r < 4)
                    continue;
                for (const double step : {-3.0, 3.0}) {
                    const double atM = (r + step) / d.layout.PixelsPerMetre;
                    EXPECT_EQ(nearest(d.atPixels(r + step, angle), candidates), strongestAt(end, atM))
                        << "level " << level << " at " << atM << " m";
                }
                ++checked;
            }
        }
        EXPECT_GE(checked, 4);
    }
}

// The cone ends at the far edge of the ground in view or the detect
// distance, the nearer; the detect distance when the ground runs to the
// horizon.
TEST(TopView, ConeEndsAtTheFarEdgeOrTheDetectDistance)
{
    const DrawingStyle style;
    lens::CameraSpec steep = camera(8, {4, 4}, 6);
    steep.Mounting->TiltDeg = 45;
    const struct {
        const char* name;
        lens::CameraSpec spec;
        bool farEdge; // else the detect distance
    } cases[] = {
        {"tilted down: the far edge", steep, true},
        {"aimed at an object 30 m off: the upper edge above the horizon", camera(30, {2.8, 2.8}), false},
        {"no mounting", camera(30, {4, 4}, std::nullopt), false},
        {"a long lens: the detect distance beyond the far edge", camera(40, {50, 50}, 12), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawing d = draw(c.spec);
        ASSERT_TRUE(d.layout.Drawable);
        const lens::LensEnd& end = d.view.Ends[0];
        const double detect = end.Dori[lens::doriDetect].DistanceM.value();
        if (c.farEdge) {
            ASSERT_TRUE(end.Ground && end.Ground->FarM);
            EXPECT_LT(*end.Ground->FarM, detect);
            EXPECT_DOUBLE_EQ(d.layout.RadiusM, *end.Ground->FarM);
        } else {
            EXPECT_TRUE(!end.Ground || !end.Ground->FarM || *end.Ground->FarM > detect);
            EXPECT_DOUBLE_EQ(d.layout.RadiusM, detect);
        }
        // The cone's end on the screen: inside the tint, outside the sky.
        const double radius = d.layout.RadiusM * d.layout.PixelsPerMetre;
        const double angle = d.layout.HalfAngleDeg / 2;
        EXPECT_GT(distance(d.atPixels(radius - 3, angle), style.Colours.Sky), 12);
        EXPECT_LT(distance(d.atPixels(radius + 3, angle), style.Colours.Sky), 4);
    }
}

// However narrow or wide the angle (up to nearly 180 degrees), the cone
// fills its drawing one way or the other and stays inside it.
TEST(TopView, ConeFillsItsDrawingAtEveryAngle)
{
    for (const double focal : {0.1, 0.6, 1.4, 2.8, 8.0, 50.0}) {
        for (const QSize size : {QSize(520, 420), QSize(300, 500), QSize(800, 260)}) {
            const Drawing d = draw(camera(15, {focal, focal}), TopViewOptions{0, false}, size);
            SCOPED_TRACE(std::to_string(focal) + " mm, " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            ASSERT_TRUE(d.layout.Drawable);
            const TopViewLayout& l = d.layout;
            const double half = l.HalfAngleDeg;
            const double R = l.RadiusM;
            const double across = 2 * R * (half >= 90 ? 1.0 : std::sin(half * DegToRad));
            const double along = R - std::min(0.0, R * std::cos(half * DegToRad));
            const QRectF room = l.Picture.adjusted(-1, -1, 1, 1);
            for (const QPointF& p :
                 {l.Camera, l.At(R, 0), l.At(R * std::cos(half * DegToRad), R * std::sin(half * DegToRad)),
                  l.At(R * std::cos(half * DegToRad), -R * std::sin(half * DegToRad))})
                EXPECT_TRUE(room.contains(p)) << p.x() << "," << p.y();
            const double share = std::max(along * l.PixelsPerMetre / l.Picture.width(),
                                          across * l.PixelsPerMetre / l.Picture.height());
            EXPECT_GT(share, 0.8);
            // Centred across, and along where the height sets the scale.
            EXPECT_NEAR(l.Camera.y(), l.Picture.center().y(), 1);
            const double middle = (l.At(R, 0).x() + l.Camera.x()) / 2;
            EXPECT_LT(std::fabs(middle - l.Picture.center().x()), l.Picture.width() * 0.1);
        }
    }
}

TEST(TopView, ObjectOnTheAxisAtItsDistance)
{
    const DrawingStyle style;
    for (const double d : {5.0, 20.0}) {
        const Drawing drawing = draw(camera(d, {4, 4}));
        ASSERT_TRUE(drawing.layout.Drawable);
        EXPECT_LT(distance(drawing.at(d, 0), style.Colours.Ink), 30) << d;
        EXPECT_TRUE(drawing.layout.Picture.adjusted(-1, -1, 1, 1).contains(drawing.layout.At(d, 0)));
    }
    // Beyond the cone the object is an arrow at the drawing's edge.
    const Drawing far = draw(camera(400, {4, 4}));
    ASSERT_TRUE(far.layout.Drawable);
    EXPECT_GT(far.layout.At(400, 0).x(), far.layout.Picture.right());
    const QPointF tip(far.layout.Picture.right() - 4, far.layout.Camera.y());
    EXPECT_LT(distance(far.image.pixelColor(tip.toPoint()), style.Colours.Ink), 60);
}

TEST(TopView, ZoomLensDrawsTheChosenEndAndProblemsGiveAMessage)
{
    const lens::CameraSpec zoom = camera(15, {2.8, 12});
    const Drawing wide = draw(zoom, TopViewOptions{0, true});
    const Drawing tele = draw(zoom, TopViewOptions{1, true});
    EXPECT_DOUBLE_EQ(wide.layout.HalfAngleDeg, wide.view.Ends[0].HorizontalAngleDeg / 2);
    EXPECT_DOUBLE_EQ(tele.layout.HalfAngleDeg, tele.view.Ends[1].HorizontalAngleDeg / 2);
    // The tele end sees further: its cone reaches further.
    EXPECT_GT(tele.layout.RadiusM, wide.layout.RadiusM);

    lens::CameraSpec broken = zoom;
    broken.Pixels = {0, 0};
    EXPECT_FALSE(draw(broken).layout.Drawable);
    EXPECT_FALSE(draw(zoom, {}, QSize(20, 20)).layout.Drawable);

    TopView view;
    view.SetCamera(zoom, lens::Evaluate(zoom));
    view.resize(300, 240);
    EXPECT_EQ(view.grab().size(), QSize(300, 240));
}

} // namespace
