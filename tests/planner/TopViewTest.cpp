#include "planner/TopView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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
            EXPECT_LT(distance(d.atPixels(r, side * (half + margin)), style.Colours.Sky), 4) << focal << " mm, outside";
        }
    }
}

// The DORI levels are rings of the cone out to the distance each is
// reached: just short of a level's distance its colour, just beyond it the
// next level's (or the bare cone beyond detect).
TEST(TopView, RingsEndAtTheDoriDistances)
{
    const DrawingStyle style;
    const Drawing d = draw(camera(30, {2.8, 2.8}, std::nullopt), {}, QSize(700, 600));
    ASSERT_TRUE(d.layout.Drawable);
    std::vector<QColor> candidates(style.Colours.Dori.begin(), style.Colours.Dori.end());
    // The cone beyond the levels: the wedge's tint on the sky.
    candidates.push_back(d.atPixels(d.layout.RadiusM * d.layout.PixelsPerMetre - 3, d.layout.HalfAngleDeg / 2));
    const double angle = d.layout.HalfAngleDeg / 2; // off the axis, where the object and its label are
    int checked = 0;
    for (int level = 0; level < lens::DoriLevelCount; ++level) {
        const double reach = d.view.Ends[0].Dori[level].DistanceM.value();
        if (reach >= d.layout.RadiusM)
            continue;
        const double r = reach * d.layout.PixelsPerMetre;
        EXPECT_EQ(nearest(d.atPixels(r - 3, angle), candidates), level) << level;
        EXPECT_EQ(nearest(d.atPixels(r + 3, angle), candidates), level == 0 ? 4 : level - 1) << level;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

TEST(TopView, ObjectOnTheAxisAtItsDistance)
{
    const DrawingStyle style;
    for (const double d : {5.0, 20.0, 120.0}) {
        const Drawing drawing = draw(camera(d, {4, 4}));
        ASSERT_TRUE(drawing.layout.Drawable);
        EXPECT_LT(distance(drawing.at(d, 0), style.Colours.Ink), 30) << d;
        EXPECT_GE(drawing.layout.RadiusM, d);
        // The cone reaches no further than three times the object's
        // distance (a detect distance beyond runs off with an arrow).
        EXPECT_LE(drawing.layout.RadiusM, 3 * d * 1.08 + 1e-9);
        EXPECT_TRUE(drawing.layout.Picture.adjusted(-1, -1, 1, 1).contains(drawing.layout.At(d, 0)));
    }
}

TEST(TopView, ZoomLensDrawsTheChosenEndAndProblemsGiveAMessage)
{
    const lens::CameraSpec zoom = camera(15, {2.8, 12});
    const Drawing wide = draw(zoom, TopViewOptions{0, true});
    const Drawing tele = draw(zoom, TopViewOptions{1, true});
    EXPECT_DOUBLE_EQ(wide.layout.HalfAngleDeg, wide.view.Ends[0].HorizontalAngleDeg / 2);
    EXPECT_DOUBLE_EQ(tele.layout.HalfAngleDeg, tele.view.Ends[1].HorizontalAngleDeg / 2);
    // The tele end detects further: its cone reaches further.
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
