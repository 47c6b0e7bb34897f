/*
 * Checks a calculator that takes a chip size and a resolution from fixed tables and answers three
 * questions: the focal length for a scene width at a distance, the scene width a focal length
 * shows, and the distance at which a focal length shows a width. Each query returns a result
 * holding a value, a whole pixel density and an angle. The tests below pin several edge cases.
 * Zero inputs are raised to floors instead of failing. A missing or unknown chip gives a zero
 * sensor width. A resolution index past the table counts as 320 pixels across.
 */
#include "lens/VizaDaziulate.h"

#include <gtest/gtest.h>

namespace {

// Both fixed names below belong to one shared const instance, so the queries are const calls.
const TVizaDaziulate model;

struct Case {
    const char* what;
    TVizaDaziResult result;
    double value;
    int ppm;
    double angle; // negative: not checked
};

TEST(VizaDaziulate, ReproducesTheReferenceFigures)
{
    // First case worked through: the 1/3 chip is 4.92 mm wide, so 10 m x 4.92 / 5 m = 9.84 mm,
    // 1920 / 5 = 384 pix/m and 2 atan(2.5 / 10) = 28.07 degrees. The floors trace the same way: a
    // 0.1 mm focal length gives 10 x 4.92 / 0.1 = 492 m, and 1920 / 492 = 3.9 rounds to 4.
    const Case cases[] = {
        {"1/3 at 1920x1080, 10 m, 5 m", model.getObjectiveSize(ccs1_3, res1920x1080, 10, 5), 9.84, 384, 28.0725},
        {"1/2.7 at 640x480, 20 m, 4 m", model.getObjectiveSize(ccs1_2_7, res640x480, 20, 4), 25.185185185185, 160,
         11.4212},
        {"scene width, 8 mm at 10 m", model.getSceneWidth(ccs1_3, res1920x1080, 8, 10), 6.15, 312, 34.1853},
        {"distance, 12 mm for 3 m", model.getDistanceMeter(ccs1_3, res1920x1080, 12, 3), 7.3170731707, 640, -1},
        {"1 m by 1 m", model.getObjectiveSize(ccs1_2, res640x480, 1, 1), 6.8, 640, 53.1301},
        {"100 m wide at 1 m", model.getObjectiveSize(ccs1_2, res640x480, 1, 100), 0.068, 6, 177.7085},
        {"zero distance counts as 1 m", model.getObjectiveSize(ccs1_3, res1920x1080, 0, 5), 0.984, 384, -1},
        {"zero width counts as 1 m", model.getObjectiveSize(ccs1_3, res1920x1080, 10, 0), 49.2, 1920, -1},
        {"zero focal length counts as 0.1 mm", model.getSceneWidth(ccs1_3, res1920x1080, 0, 10), 492, 4, -1},
        {"no chip: focal length 0, the rest as usual", model.getObjectiveSize(ccsNONE, res320x240, 1, 1), 0, 320,
         53.1301},
        {"resolution beyond the table: 320 px at 14.76 mm", model.getObjectiveSize(css1, TLensResolution(12), 1, 1),
         14.76, 320, -1},
        {"chip beyond the table: no sensor", model.getObjectiveSize(TCameraChipSize(16), res320x240, 1, 1), 0, 320, -1},
        {"768x480 is a wide format", model.getObjectiveSize(css1, res768x480, 1, 1), 14.76, 768, -1},
        {"768x576 is not", model.getObjectiveSize(css1, res768x576, 1, 1), 13.6, 768, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance is relative for values above 1 and an absolute 1e-9 below.
        EXPECT_NEAR(c.result.Value, c.value, 1e-9 * std::max(1.0, c.value));
        EXPECT_EQ(c.result.PixelPerMeter, c.ppm);
        if (c.angle >= 0) {
            EXPECT_NEAR(c.result.Angle, c.angle, 5e-5);
        }
    }
}

// Since the focal length is distance x sensor width / scene width, asking for 1 m at 1 m returns
// the sensor width, which must equal 14.76 mm divided by the fraction to within 1e-13.
TEST(VizaDaziulate, SensorWidthUsesExactFactors)
{
    // Focal length for 1 m at 1 m is the sensor width itself.
    struct {
        TCameraChipSize chip;
        double width;
    } sensors[] = {
        {ccs1_3, 4.92},          {ccs1_2_7, 14.76 / 2.7},    {ccs1_1_7, 14.76 / 1.7}, {ccs1_2_8, 14.76 / 2.8},
        {ccs1_3_6, 14.76 / 3.6}, {ccs1_3_2, 14.76 * 0.3125}, {ccs2_3, 14.76 * 2 / 3},
    };
    for (const auto& s : sensors) {
        SCOPED_TRACE(int(s.chip));
        EXPECT_NEAR(model.getObjectiveSize(s.chip, res1920x1080, 1, 1).Value, s.width, 1e-13);
    }
}

TEST(VizaDaziulate, PixelDensityRoundsHalvesToEven)
{
    // 320 / 128 = 2.5 rounds to 2 and 320 / 640 = 0.5 rounds to 0, both to even, while 3.5 rounds
    // up to 4. Values beyond int saturate at its maximum.
    EXPECT_EQ(model.getObjectiveSize(css1, res320x240, 1, 128).PixelPerMeter, 2); // 2.5
    EXPECT_EQ(model.getObjectiveSize(css1, res320x240, 1, 640).PixelPerMeter, 0); // 0.5
    EXPECT_EQ(model.getObjectiveSize(css1, res320x240, 1, 320.0 / 3.5).PixelPerMeter, 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(1e12), 2147483647);
}

TEST(VizaDaziulate, NegativeDistanceMirrorsTheAngleAndTheFocalLength)
{
    const auto plus = model.getObjectiveSize(ccs1_3, res1920x1080, 10, 5);
    // A negative distance flips the sign of the focal length but leaves the angle unchanged.
    const auto minus = model.getObjectiveSize(ccs1_3, res1920x1080, -10, 5);
    EXPECT_DOUBLE_EQ(minus.Angle, plus.Angle);
    EXPECT_DOUBLE_EQ(minus.Value, -plus.Value);
}

TEST(VizaDaziulate, NoSensorGivesAnAllZeroResultWhereItWouldDivideByZero)
{
    // With no sensor the scene width would be zero and the density would divide by it; both
    // queries return zeros instead.
    for (const TVizaDaziResult r :
         {model.getSceneWidth(ccsNONE, res1920x1080, 8, 10), model.getDistanceMeter(ccsNONE, res1920x1080, 8, 3)}) {
        EXPECT_EQ(r.Value, 0);
        EXPECT_EQ(r.PixelPerMeter, 0);
        EXPECT_EQ(r.Angle, 0);
    }
}

TEST(VizaDaziulate, ChipSizeNamesFollowTheTable)
{
    const char* expected[ChipSizeCount] = {"---",     "1\"",     "2/3\"",   "1/1.7\"", "1/1.8\"", "1/2\"",
                                           "1/2.3\"", "1/2.5\"", "1/2.7\"", "1/3\"",   "1/3.2\"", "1/3.6\"",
                                           "1/4\"",   "1/8\"",   "1/2.8\"", "1/6\""};
    // Names are indexed by enum value, so this list follows the enum order; a resolution past the
    // table has an empty name.
    for (int v = 0; v < ChipSizeCount; ++v)
        EXPECT_EQ(ChipSizeName(TCameraChipSize(v)), expected[v]) << v;
    EXPECT_EQ(ResolutionName(res2560x1440), "2560x1440");
    EXPECT_EQ(ResolutionName(TLensResolution(12)), "");
}

} // namespace
