#include "planner/drawings/SampleScene.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace {

using planner::DrawingStyle;
using planner::SampleScene;

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Bars of a group told apart in the recorded picture: dark runs along the
// group's middle row, each ended by a clearly light pixel. A group drawn at
// too few pixels blurs into grey and counts none or one.
int distinctBars(const QImage& recorded, const SampleScene::BarGroup& group)
{
    const double perMetre = recorded.width() / SampleScene::WidthM;
    const int y = int((SampleScene::HeightM - group.BottomM - group.HeightM / 2) * perMetre);
    const int from = int(std::floor(group.LeftM * perMetre)) - 1;
    const int to = int(std::ceil((group.LeftM + group.WidthM) * perMetre)) + 1;
    int bars = 0;
    bool inBar = false;
    for (int x = std::max(0, from); x <= to && x < recorded.width(); ++x) {
        const int lightness = qGray(recorded.pixel(x, y));
        if (lightness < 100 && !inBar) {
            ++bars;
            inBar = true;
        } else if (lightness > 180) {
            inBar = false;
        }
    }
    return bars;
}

int distinctBars(const QImage& recorded)
{
    int bars = 0;
    for (const SampleScene::BarGroup& group : SampleScene::BarGroups())
        bars += distinctBars(recorded, group);
    return bars;
}

TEST(SampleScene, RecordedAtTheDensityTellsFewerBarsApartAtLowerDensities)
{
    const auto groups = SampleScene::BarGroups();
    const QImage detect = SampleScene::Render(25);
    const QImage identify = SampleScene::Render(250);
    ASSERT_EQ(detect.size(), QSize(60, 50));
    ASSERT_EQ(identify.size(), QSize(600, 500));
    EXPECT_LT(distinctBars(detect), distinctBars(identify));
    EXPECT_LE(distinctBars(SampleScene::Render(62.5)), distinctBars(identify));
    // At 250 px/m the coarse bars (2 cm and wider) stand apart; at 25 px/m
    // bars of 2 cm and finer do not.
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(distinctBars(identify, groups[g]), 3) << groups[g].BarM;
    for (int g = 2; g < SampleScene::BarGroupCount; ++g)
        EXPECT_LE(distinctBars(detect, groups[g]), 1) << groups[g].BarM;
}

// The grey value of the brightest or darkest pixel whose middle lies in
// rect (painter units: metres from the scene's top left), or of the pixel
// under the rect's middle where none does.
int extremeGrey(const QImage& recorded, const QRectF& rect, bool brightest)
{
    const double sx = recorded.width() / SampleScene::WidthM;
    const double sy = recorded.height() / SampleScene::HeightM;
    const QRectF pixels(rect.left() * sx, rect.top() * sy, rect.width() * sx, rect.height() * sy);
    int found = -1;
    for (int y = int(std::ceil(pixels.top() - 0.5)); y + 0.5 < pixels.bottom(); ++y) {
        for (int x = int(std::ceil(pixels.left() - 0.5)); x + 0.5 < pixels.right(); ++x) {
            if (!recorded.rect().contains(x, y))
                continue;
            const int grey = qGray(recorded.pixel(x, y));
            if (found < 0 || (brightest ? grey > found : grey < found))
                found = grey;
        }
    }
    if (found >= 0)
        return found;
    const QPoint middle(int(pixels.center().x()), int(pixels.center().y()));
    return recorded.rect().contains(middle) ? qGray(recorded.pixel(middle)) : 0;
}

// How well the feature's least distinct gap stands out from its strokes:
// the Michelson contrast of its brightest pixel against the darkest of the
// lighter stroke.
double leastContrast(const QImage& recorded, SampleScene::Feature feature)
{
    double least = 1;
    for (const SampleScene::Gap& gap : SampleScene::Gaps(feature)) {
        const int light = extremeGrey(recorded, gap.Light, true);
        const int dark = std::max(extremeGrey(recorded, gap.Dark[0], false), extremeGrey(recorded, gap.Dark[1], false));
        least = std::min(least, light + dark > 0 ? double(light - dark) / (light + dark) : 0.0);
    }
    return least;
}

// The plate, the face and the details are read from their rating's Minimum
// density on (yellow), and not a fifth below it (red): the pictures agree
// with the calculator's bars.
TEST(SampleScene, FeaturesAreReadFromTheirRatingsThresholdOn)
{
    using Feature = SampleScene::Feature;
    for (const Feature feature : {Feature::Plate, Feature::Face, Feature::Details}) {
        const double minimum = ScenarioThresholds[SampleScene::Scenario(feature)].Minimum;
        SCOPED_TRACE(minimum);
        ASSERT_GE(SampleScene::Gaps(feature).size(), 2u);
        for (const double factor : {1.0, 1.1, 1.25, 1.5, 2.0})
            EXPECT_GE(leastContrast(SampleScene::Render(minimum * factor), feature), SampleScene::ReadableContrast)
                << "at " << factor << " times the threshold";
        for (const double factor : {0.8, 0.7, 0.5})
            EXPECT_LT(leastContrast(SampleScene::Render(minimum * factor), feature), SampleScene::ReadableContrast)
                << "at " << factor << " times the threshold";
        // A camera of 96 px/m (red bars for plate, face and details) does
        // not show them readable either.
        EXPECT_LT(leastContrast(SampleScene::Render(96), feature), SampleScene::ReadableContrast);
    }
}

// The compression's coarse steps: every channel of a delivered picture
// takes one of QuantisationLevels values, spread over the whole range.
TEST(SampleScene, PicturesComeInTheCompressionsSteps)
{
    const QImage recorded = SampleScene::Render(137);
    constexpr int Step = 255 / (SampleScene::QuantisationLevels - 1);
    std::set<int> values;
    for (int y = 0; y < recorded.height(); ++y) {
        for (int x = 0; x < recorded.width(); ++x) {
            const QRgb c = recorded.pixel(x, y);
            for (const int v : {qRed(c), qGreen(c), qBlue(c)}) {
                ASSERT_EQ(v % Step, 0) << x << "," << y;
                values.insert(v);
            }
        }
    }
    EXPECT_GT(values.size(), 8u);
}

TEST(SampleScene, PictureSizeFollowsTheDensityWithinLimits)
{
    struct Case {
        double density;
        int maxAcross;
        QSize size;
    };
    const Case cases[] = {
        {25, SampleScene::MaxPixelsAcross, QSize(60, 50)},
        {125, SampleScene::MaxPixelsAcross, QSize(300, 250)},
        {0.1, SampleScene::MaxPixelsAcross, QSize(1, 1)},
        {1000, SampleScene::MaxPixelsAcross, QSize(1200, 1000)}, // beyond what shows
        {384, 480, QSize(480, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleScene::Render(c.density, c.maxAcross).size(), c.size) << c.density;
    for (const double bad :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(SampleScene::Render(bad).isNull()) << bad;
    EXPECT_TRUE(SampleScene::Render(100, 0).isNull());
    EXPECT_TRUE(SampleScene::Picture(100, QSize()).isNull());
}

// A part recorded alone is the same pixels as the whole picture's, cut: in
// the middle, at each edge and corner (where the blur's reach is cut by the
// picture's edge), one pixel, the whole; at densities that record the scene
// at odd sizes, and capped. Outside the picture, nothing.
TEST(SampleScene, APartRecordedAloneIsThePartOfTheWhole)
{
    const struct {
        double density;
        int maxAcross;
    } densities[] = {{25, 1200}, {62.5, 1200}, {137.3, 1200}, {250, 502}, {333.7, 1200}, {700.1, 609}, {3.3, 1200}};
    for (const auto& d : densities) {
        const QImage whole = SampleScene::Render(d.density, d.maxAcross);
        ASSERT_FALSE(whole.isNull());
        const int w = whole.width();
        const int h = whole.height();
        const QRect parts[] = {
            QRect(w * 35 / 100, h * 17 / 100, std::max(1, w * 26 / 100), std::max(1, h * 40 / 100)),
            QRect(0, 0, std::max(1, w / 3), std::max(1, h / 3)),
            QRect(w - std::max(1, w / 4), h - std::max(1, h / 5), std::max(1, w / 4), std::max(1, h / 5)),
            QRect(0, h / 2, w, 1),
            QRect(w - 1, 0, 1, h),
            QRect(1, 1, std::max(1, w - 2), std::max(1, h - 2)),
            QRect(w / 2, h / 2, 1, 1),
            QRect(0, 0, w, h),
            QRect(-5, -3, w / 2 + 5, h / 2 + 3), // cut to the picture
        };
        for (const QRect& part : parts) {
            const QRect inside = part.intersected(whole.rect());
            const QImage alone = SampleScene::RenderPart(d.density, d.maxAcross, part);
            ASSERT_EQ(alone.size(), inside.size()) << d.density;
            EXPECT_TRUE(alone == whole.copy(inside))
                << d.density << " at " << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
        }
    }
    EXPECT_TRUE(SampleScene::RenderPart(100, 1200, QRect(-10, -10, 5, 5)).isNull());
    EXPECT_TRUE(SampleScene::RenderPart(0, 1200, QRect(0, 0, 5, 5)).isNull());
}

// Shown larger, each recorded pixel becomes a block of one colour: no
// smoothing makes up detail the camera did not record.
TEST(SampleScene, PictureEnlargesWithoutSmoothing)
{
    const QImage recorded = SampleScene::Render(25, 600);
    const QImage picture = SampleScene::Picture(25, QSize(600, 500));
    ASSERT_EQ(picture.size(), QSize(600, 500));
    ASSERT_EQ(recorded.size(), QSize(60, 50));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), recorded.pixel(x / 10, y / 10)) << x << "," << y;
    }
}

// The scene needs no font: the same density gives the same pixels, also
// when drawn afresh.
TEST(SampleScene, SameDensityGivesTheSamePixels)
{
    const QImage first = SampleScene::Render(137.5).copy();
    const qint64 firstKey = SampleScene::Render(137.5).cacheKey();
    // Enough other large pictures that the first is no longer kept.
    for (int i = 0; i < 12; ++i)
        SampleScene::Render(400 + i);
    const QImage again = SampleScene::Render(137.5);
    EXPECT_NE(again.cacheKey(), firstKey) << "drawn afresh";
    EXPECT_EQ(again, first);

    QImage strips[2];
    for (QImage& strip : strips) {
        strip = QImage(900, 220, QImage::Format_RGB32);
        QPainter painter(&strip);
        SampleScene::PaintStrip(painter, QRectF(strip.rect()), 137.5, DrawingStyle());
    }
    EXPECT_EQ(strips[0], strips[1]);
}

// Pictures too small to show every recorded pixel of the whole scene show
// the middle of the board instead, the face and the plate in it, in the
// frame's shape; large ones show the whole scene.
TEST(SampleScene, SmallPicturesShowTheMiddleOfTheBoard)
{
    const QRectF whole(0, 0, SampleScene::WidthM, SampleScene::HeightM);
    EXPECT_EQ(SampleScene::ShownRegion(QSizeF(600, 500), 1, 250), whole);
    EXPECT_EQ(SampleScene::ShownRegion(QSizeF(200, 166), 3.125, 250), whole);
    // Face (photograph) and plate, in metres from the top left.
    const QRectF face(0.88, SampleScene::HeightM - 1.62, 0.32, 0.48);
    const QRectF plate(0.88, SampleScene::HeightM - 1.01, 0.52, 0.11);
    for (const QSizeF frame : {QSizeF(170, 140), QSizeF(300, 250), QSizeF(120, 160)}) {
        const QRectF region = SampleScene::ShownRegion(frame, 1, 384);
        EXPECT_NE(region, whole);
        EXPECT_TRUE(whole.contains(region));
        EXPECT_TRUE(region.contains(face)) << frame.width();
        EXPECT_TRUE(region.contains(plate)) << frame.width();
        EXPECT_NEAR(region.width() / region.height(), frame.width() / frame.height(), 1e-9);
    }
    // The larger the frame, the more of the scene.
    EXPECT_GT(SampleScene::ShownRegion(QSizeF(400, 333), 1, 384).width(),
              SampleScene::ShownRegion(QSizeF(200, 166), 1, 384).width());
}

// The colours of the marks under the strip's pictures, left to right.
std::vector<QColor> marks(const QImage& strip, const DrawingStyle& style)
{
    // The marks' row: the one with most of the detect level's colour.
    int row = -1;
    int most = 0;
    for (int y = 0; y < strip.height(); ++y) {
        int count = 0;
        for (int x = 0; x < strip.width(); ++x)
            count += distance(strip.pixelColor(x, y), style.Colours.Dori[lens::doriDetect]) < 8;
        if (count > most) {
            most = count;
            row = y;
        }
    }
    std::vector<QColor> runs;
    for (int x = 0; row >= 0 && x < strip.width(); ++x) {
        const QColor c = strip.pixelColor(x, row);
        if (distance(c, style.Colours.Paper) < 8)
            continue;
        if (runs.empty() || distance(runs.back(), c) > 8
            || distance(strip.pixelColor(x - 1, row), style.Colours.Paper) < 8)
            runs.push_back(c);
    }
    return runs;
}

TEST(SampleScene, StripShowsTheCameraBesideTheFourLevels)
{
    const DrawingStyle style;
    const auto& dori = style.Colours.Dori;
    struct Case {
        std::optional<double> density;
        std::vector<QColor> marks;
    };
    const Case cases[] = {
        {384.0, {dori[3], dori[0], dori[1], dori[2], dori[3]}}, // reaches identify
        {80.0, {dori[1], dori[0], dori[1], dori[2], dori[3]}}, // observe
        {10.0, {style.Colours.Blind, dori[0], dori[1], dori[2], dori[3]}}, // not even detect
        {std::nullopt, {dori[0], dori[1], dori[2], dori[3]}},
        {-3.0, {dori[0], dori[1], dori[2], dori[3]}},
    };
    for (const Case& c : cases) {
        QImage strip(900, 220, QImage::Format_RGB32);
        QPainter painter(&strip);
        SampleScene::PaintStrip(painter, QRectF(strip.rect()), c.density, style);
        painter.end();
        const std::vector<QColor> found = marks(strip, style);
        ASSERT_EQ(found.size(), c.marks.size()) << c.density.value_or(-1);
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_LT(distance(found[i], c.marks[i]), 8) << c.density.value_or(-1) << ", picture " << i;
    }
    // A zoom lens: both ends beside the levels; too small a strip: nothing.
    QImage strip(1100, 220, QImage::Format_RGB32);
    QPainter painter(&strip);
    SampleScene::PaintStrip(painter, QRectF(strip.rect()),
                            {{QStringLiteral("Wide"), 40}, {QStringLiteral("Tele"), 170}}, style);
    painter.end();
    EXPECT_EQ(marks(strip, style).size(), 6u);
    QImage tiny(20, 20, QImage::Format_RGB32);
    QPainter tinyPainter(&tiny);
    SampleScene::PaintStrip(tinyPainter, QRectF(tiny.rect()), 100.0, style);
}

// Where the pictures show a magnified part of the scene, each shows it in
// its frame and nothing of the scene around it spills onto the strip.
TEST(SampleScene, MagnifiedPicturesStayInTheirFrames)
{
    const DrawingStyle style;
    QImage strip(900, 220, QImage::Format_RGB32);
    QPainter painter(&strip);
    SampleScene::PaintStrip(painter, QRectF(strip.rect()), 384.0, style);
    painter.end();
    // Above the frames (5 pixels down) and in the gaps between them.
    int scene = 0;
    for (int x = 0; x < strip.width(); ++x) {
        for (int y = 0; y < 4; ++y)
            scene += distance(strip.pixelColor(x, y), style.Colours.Paper) >= 8;
    }
    EXPECT_EQ(scene, 0);
}

TEST(SampleScene, WidgetPaintsItsStrip)
{
    SampleScene widget;
    widget.SetDensity(200);
    widget.resize(720, 180);
    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(marks(shot, DrawingStyle()).size(), 5u);
    widget.SetPictures({{QStringLiteral("Wide"), 40}, {QStringLiteral("Tele"), 170}});
    EXPECT_EQ(marks(widget.grab().toImage(), DrawingStyle()).size(), 6u);
}

} // namespace
