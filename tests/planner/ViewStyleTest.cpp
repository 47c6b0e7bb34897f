/*
 * Checks the planner's drawing helpers: length text in metres or feet with the locale's
 * separators, angle text, round tick steps with their decimal counts, and plan colours taken from
 * branding settings or from defaults. The locale test changes the process-wide default locale and
 * puts it back at the end, so later tests format as before.
 */
#include "planner/drawings/DrawingStyle.h"
#include "planner/drawings/PaintHelpers.h"

#include "customisation/LumCustom.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

namespace {

using planner::LengthFormat;

TEST(ViewStyle, LengthsInTheUnitAndTheLocalesFormat)
{
    struct Case {
        LengthFormat format;
        double metres;
        int decimals;
        const char* text;
    };
    // Each case converts metres to the unit and rounds to the given decimals. For example, 0.3048
    // m is 1.0 ft, and 100 m is 100 / 0.3048 = 328.08, shown as 328.1 ft. A small negative such as
    // -0.04 rounds to zero and must print without a minus sign.
    const Case cases[] = {
        {LengthFormat::Metres(), 12.345, 1, "12.3 m"}, {LengthFormat::Metres(), 1234.4, 0, "1,234 m"},
        {LengthFormat::Metres(), -0.04, 1, "0.0 m"}, // no "-0.0"
        {LengthFormat::Feet(), 0.3048, 1, "1.0 ft"},   {LengthFormat::Feet(), 3.048, 0, "10 ft"},
        {LengthFormat::Feet(), 100, 1, "328.1 ft"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.Text(c.metres, c.decimals).toStdString(), c.text);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With no decimals given, Text shows one here: 12.345 becomes 12,3 with the German decimal
    // comma.
    EXPECT_EQ(LengthFormat::Metres().Text(12.345).toStdString(), "12,3 m");
    EXPECT_EQ(planner::AngleText(28.14).toStdString(), "28,1\u00B0");
    QLocale::setDefault(before);
}

TEST(ViewStyle, TickStepsAreRound)
{
    struct Case {
        double minimum;
        double step;
        int decimals;
    };
    // Each step is the smallest of 1, 2 or 5 times a power of ten that is at least the minimum. So
    // 1.2 gives 2, 7 gives 10, and 0.013 gives 0.02, whose two decimals StepDecimals reports.
    const Case cases[] = {
        {0.7, 1, 0}, {1, 1, 0}, {1.2, 2, 0}, {3, 5, 0}, {7, 10, 0}, {0.013, 0.02, 2}, {1000, 1000, 0}, {0.3, 0.5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(planner::NiceStep(c.minimum), c.step) << c.minimum;
        EXPECT_EQ(planner::StepDecimals(c.step), c.decimals) << c.step;
    }
    // Zero, negative, NaN and infinite minimums all fall back to a step of 1.
    for (const double bad :
         {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_DOUBLE_EQ(planner::NiceStep(bad), 1) << bad;
}

TEST(ViewStyle, ColoursComeFromTheBranding)
{
    const planner::PlanColours defaults = planner::PlanColours::Defaults();
    TLumCustom custom;
    // An untouched customisation and a null one both yield the defaults.
    EXPECT_EQ(planner::PlanColours::FromCustom(&custom).TitleBegin, defaults.TitleBegin);
    EXPECT_EQ(planner::PlanColours::FromCustom(nullptr).Accent, defaults.Accent);
    EXPECT_EQ(defaults.TitleBegin, ColorFromBGR(TVexColorSettings().fColorTitleBegin));
    custom.Colors()->fColorTitleBegin = 0x00FF00; // $00BBGGRR
    // The setup background becomes the accent, and 0x112233 comes out as red 0x33, green 0x22,
    // blue 0x11.
    custom.Colors()->fColorSetupBG = 0x112233;
    custom.Colors()->fColorTitleText = 0x000000;
    const planner::PlanColours branded = planner::PlanColours::FromCustom(&custom);
    EXPECT_EQ(branded.TitleBegin, QColor(0, 0xFF, 0));
    EXPECT_EQ(branded.Accent, QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(branded.TitleText, QColor(Qt::black));
    // The DORI levels from far and pale to near and strong; the ratings
    // the calculator's bars.
    for (int level = 1; level < lens::DoriLevelCount; ++level)
        EXPECT_LT(defaults.Dori[level].lightness(), defaults.Dori[level - 1].lightness()) << level;
    EXPECT_EQ(defaults.Ratings[srGreen], QColor(0, 221, 0));
    EXPECT_EQ(defaults.Ratings[srYellow], QColor(255, 255, 0));
    EXPECT_EQ(defaults.Ratings[srRed], QColor(255, 0, 0));
}

} // namespace
