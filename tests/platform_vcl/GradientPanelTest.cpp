/*
 * Tests of TgradientPanel's designed defaults, its table of gradient colours, how it paints that
 * table in bands, its caption colour and its rounded mask. Expected colours are worked out
 * independently: expectedColor applies the rounding rule, bandAt finds the band over a given pixel
 * row or column, and shot grabs the panel as an RGB32 image. Each painting test compares grabbed
 * pixels with those expectations, and the mask test checks when the rounded shape is rebuilt.
 */
#include "platform/vcl/GradientPanel.h"

#include <QImage>
#include <QRegion>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Colour n of a gradient from a to b over 255 colours, worked out here from
// the rule (nearest integer, halves away from zero), not by the panel.
QColor expectedColor(const QColor& a, const QColor& b, int n)
{
    auto channel = [n](int from, int to) {
        // Dividing by 254 makes colour 254 exactly b; for example, 0 to 255 at n = 127 gives
        // 127.5, which rounds to 128, and 255 to 0 gives -127.5, which becomes 255 - 128 = 127.
        const double exact = double(n) * (to - from) / 254.0;
        return from + int(exact < 0 ? -std::floor(-exact + 0.5) : std::floor(exact + 0.5));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The band that covers row (or column) p of an extent of e pixels.
int bandAt(int p, int e)
{
    // Band n covers pixels lround(n·e/255) up to lround((n+1)·e/255); for e = 121, band 0 is empty
    // and pixel 0 falls in band 1, and pixel 100 falls in band 211; a pixel outside every band
    // gives -1.
    for (int n = 0; n <= 255; ++n) {
        const int from = int(std::lround(double(n) * e / 255));
        const int to = int(std::lround(double(n + 1) * e / 255));
        if (p >= from && p < to)
            return n;
    }
    return -1;
}

QImage shot(TgradientPanel& panel)
{
    // Converting to RGB32 lets pixels compare as plain opaque colours.
    return panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(GradientPanel, StartsWithTheDesignedLook)
{
    TgradientPanel panel;
    EXPECT_EQ(panel.size(), QSize(377, 121));
    EXPECT_EQ(panel.font().family(), "Arial Narrow");
    EXPECT_EQ(panel.font().pointSize(), 16);
    EXPECT_TRUE(panel.font().bold());
    EXPECT_EQ(panel.palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(panel.BeginColor(), QColor(0x59, 0x87, 0xD6)); // $D68759
    EXPECT_EQ(panel.EndColor(), QColor(0x03, 0x38, 0x93)); // $933803
    EXPECT_EQ(panel.SelBeginColor(), QColor(0x80, 0xFF, 0x00)); // $00FF80
    EXPECT_EQ(panel.SelEndColor(), QColor(0x00, 0x80, 0x00)); // $008000
    EXPECT_TRUE(panel.IsEnabled());
    EXPECT_TRUE(panel.FillGradient());
    EXPECT_EQ(panel.BigLabelLeft(), 10);
    EXPECT_EQ(panel.BigLabelTop(), 10);
    EXPECT_FALSE(panel.Vertical());
    EXPECT_EQ(panel.Rounded(), 0);
}

TEST(GradientPanel, ComputesItsColoursWithHalvesRoundedAwayFromZero)
{
    TgradientPanel panel;
    const QColor black(0, 0, 0), white(255, 255, 255);
    panel.SetBeginColor(black);
    panel.SetEndColor(white);
    // calcolor refills the table that GradientColor reads, so the test calls it after changing the
    // colours.
    panel.calcolor();
    EXPECT_EQ(panel.GradientColor(0), black);
    EXPECT_EQ(panel.GradientColor(127), QColor(128, 128, 128)) << "127.5 rounds up";
    EXPECT_EQ(panel.GradientColor(254), white);
    panel.SetBeginColor(white);
    panel.SetEndColor(black);
    panel.calcolor();
    EXPECT_EQ(panel.GradientColor(127), QColor(127, 127, 127)) << "-127.5 rounds down";
    for (int n : {1, 50, 200, 253})
        EXPECT_EQ(panel.GradientColor(n), expectedColor(white, black, n)) << n;
}

TEST(GradientPanel, PaintsTheComputedColoursFromTopToBottomOrLeftToRight)
{
    TgradientPanel panel;
    const QColor a(200, 30, 10), b(10, 90, 250);
    panel.SetBeginColor(a);
    panel.SetEndColor(b);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        panel.SetVertical(vertical);
        const QImage image = shot(panel);
        // When horizontal, the bands run from top to bottom across the height; when vertical, from
        // left to right across the width. The probe sits three pixels from the far edge, away from
        // the caption's corner at 10,10.
        const int extent = vertical ? image.width() : image.height();
        for (int p : {0, extent / 2, extent - 1}) {
            const QPoint at = vertical ? QPoint(p, image.height() - 3) : QPoint(image.width() - 3, p);
            EXPECT_EQ(image.pixelColor(at), expectedColor(a, b, bandAt(p, extent))) << p;
        }
    }
}

TEST(GradientPanel, EqualColoursFillItEvenly)
{
    TgradientPanel panel;
    panel.SetBeginColor(QColor(40, 80, 120));
    panel.SetEndColor(QColor(40, 80, 120));
    const QImage image = shot(panel);
    for (int y : {0, 60, 120})
        for (int x : {0, 200, 376})
            EXPECT_EQ(image.pixelColor(x, y), QColor(40, 80, 120));
}

TEST(GradientPanel, WithoutFillGradientOnlyASelectedPanelShowsTheGradient)
{
    QWidget host;
    host.resize(400, 200);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    // The panel keeps its default 377 by 121 size, which is why the expected bands are taken over
    // 121 rows.
    auto* panel = new TgradientPanel(&host);
    panel->SetFillGradient(false);
    const QPoint probe(300, 100);
    // With FillGradient off and the panel not selected, the host's own colour shows through the
    // panel.
    EXPECT_EQ(host.grab().toImage().pixelColor(probe), QColor(1, 2, 3)) << "nothing painted";
    panel->SetSelected(true);
    const QImage image = host.grab().toImage();
    // Once selected, the panel paints the selection gradient: row 0 lies in band 1 and row 100 in
    // band 211.
    EXPECT_EQ(image.pixelColor(300, 0), expectedColor(panel->SelBeginColor(), panel->SelEndColor(), bandAt(0, 121)));
    EXPECT_EQ(image.pixelColor(probe), expectedColor(panel->SelBeginColor(), panel->SelEndColor(), bandAt(100, 121)));
}

TEST(GradientPanel, TheCaptionTurnsToTheBeginColourWhenNotEnabled)
{
    TgradientPanel panel;
    panel.SetCaption(QStringLiteral("MMMM"));
    const QColor magenta(255, 0, 255);
    panel.SetBeginColor(magenta);
    panel.SetEndColor(QColor(0, 0, 0));
    // Below the first rows the gradient is already darker than its begin
    // colour, so exact white or magenta there is the caption.
    auto count = [&](const QColor& c) {
        const QImage image = shot(panel);
        int n = 0;
        // The rows and columns scanned are where the caption is drawn, from its corner at 10,10.
        for (int y = 12; y < 45; ++y)
            for (int x = 0; x < 150; ++x)
                n += image.pixelColor(x, y) == c;
        return n;
    };
    EXPECT_GT(count(Qt::white), 20) << "the caption in the font colour";
    EXPECT_EQ(count(magenta), 0);
    // A disabled panel draws its caption in the begin colour instead of the font colour.
    panel.SetIsEnabled(false);
    EXPECT_EQ(count(Qt::white), 0);
    EXPECT_GT(count(magenta), 20);
}

TEST(GradientPanel, RoundedCornersAreMadeOnceUntilTheLookChanges)
{
    TgradientPanel panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // repaint paints at once, and the shape is made during painting, so ShapeDone is already set
    // afterwards.
    panel.repaint();
    EXPECT_TRUE(panel.ShapeDone());
    EXPECT_TRUE(panel.mask().isEmpty()) << "square corners";

    panel.SetRounded(30);
    panel.repaint();
    EXPECT_TRUE(panel.mask().isEmpty()) << "changing Rounded alone does not re-shape";

    panel.SetSelected(true);
    // SetSelected marks the shape as stale, so the next paint rebuilds the mask, now with the
    // radius of 30.
    EXPECT_FALSE(panel.ShapeDone());
    panel.repaint();
    EXPECT_TRUE(panel.ShapeDone());
    const QRegion shape = panel.mask();
    ASSERT_FALSE(shape.isEmpty());
    // Both corners fall outside the rounded shape, while the centre and the middle of the top edge
    // stay inside.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(376, 120)));
    EXPECT_TRUE(shape.contains(QPoint(188, 60)));
    EXPECT_TRUE(shape.contains(QPoint(188, 0)));
}

} // namespace
