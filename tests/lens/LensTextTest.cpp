// Chip sizes, resolutions, lenses and numbers as people type them.
#include "lens/LensText.h"

#include <gtest/gtest.h>

namespace {

using namespace lens;

TEST(LensText, ChipSizesAsTheWindowListsThemWithAnyInchSign)
{
    for (int c = 1; c < ChipSizeCount; ++c) {
        const std::string name = ChipSizeName(TCameraChipSize(c));
        const std::string bare = name.substr(0, name.size() - 1);
        for (const std::string& text :
             {name, bare, " " + bare + " \xE2\x80\xB3", bare + "\xE2\x80\x9D", bare + "''", bare + " \""}) {
            EXPECT_EQ(ParseChipSize(text), TCameraChipSize(c)) << text;
        }
    }
    for (const char* text : {"", "\"", "---", "1/9", "1/3.0", "1/3 inch", "2/3\"\""})
        EXPECT_EQ(ParseChipSize(text), std::nullopt) << text;
}

TEST(LensText, ResolutionsOfAnySizeWithinTheirRange)
{
    const struct {
        const char* text;
        std::optional<Resolution> pixels;
        const char* why;
    } cases[] = {
        {"2560x1440", Resolution{2560, 1440}, ""},
        {" 1920 X 1080 ", Resolution{1920, 1080}, ""},
        {"1920\xC3\x97"
         "1080",
         Resolution{1920, 1080}, ""},
        {"16x16", Resolution{16, 16}, ""},
        {"20000x20000", Resolution{20000, 20000}, ""},
        {"1920x1081", Resolution{1920, 1081}, ""},
        {"15x1080", {}, "\"15x1080\": a resolution has 16 to 20000 pixels across and down"},
        {"1920x20001", {}, "\"1920x20001\": a resolution has 16 to 20000 pixels across and down"},
        {"99999999999999999999x1080",
         {},
         "\"99999999999999999999x1080\": a resolution has 16 to 20000 pixels across and down"},
        {"1920x", {}, "unknown resolution \"1920x\": write pixels across x down, such as 1920x1080"},
        {"full HD", {}, "unknown resolution \"full HD\": write pixels across x down, such as 1920x1080"},
        {"1920x1080x3", {}, "unknown resolution \"1920x1080x3\": write pixels across x down, such as 1920x1080"},
        {"-1920x1080", {}, "unknown resolution \"-1920x1080\": write pixels across x down, such as 1920x1080"},
        {"", {}, "unknown resolution \"\": write pixels across x down, such as 1920x1080"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ParseResolution(c.text, why), c.pixels) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    EXPECT_EQ(ResolutionText({2560, 1440}), "2560x1440");
}

TEST(LensText, LensesFixedOrZoom)
{
    const struct {
        const char* text;
        std::optional<LensSpec> lens;
        const char* why;
    } cases[] = {
        {"4", LensSpec{4, 4}, ""},
        {"2.8-12", LensSpec{2.8, 12}, ""},
        {" 2.8 \xE2\x80\x93 12 mm", LensSpec{2.8, 12}, ""},
        {"12-2.8mm", LensSpec{12, 2.8}, ""}, // the ends as given
        {"", {}, "is empty"},
        {"0", {}, "\"0\": a focal length must be greater than 0"},
        {"2.8-0", {}, "\"2.8-0\": a focal length must be greater than 0"},
        {"-4", {}, "\"-4\": a focal length must be greater than 0"},
        {"2.8-", {}, "\"2.8-\" is no lens: write one focal length, such as 4, or a range, such as 2.8-12"},
        {"2.8-12-40", {}, "\"2.8-12-40\" is no lens: write one focal length, such as 4, or a range, such as 2.8-12"},
        {"2,8", {}, "\"2,8\" is no lens: write one focal length, such as 4, or a range, such as 2.8-12"},
        {"wide", {}, "\"wide\" is no lens: write one focal length, such as 4, or a range, such as 2.8-12"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ParseLens(c.text, why), c.lens) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

TEST(LensText, NumbersWithADecimalDot)
{
    const struct {
        const char* text;
        std::optional<double> value;
        const char* why;
    } cases[] = {
        {"4", 4.0, ""},
        {" -10.5 ", -10.5, ""},
        {"1e2", 100.0, ""},
        {"1.000", 1.0, ""},
        {"", {}, "is empty"},
        {"4,5", {}, "\"4,5\" is not a number: the decimal mark is the dot, and thousands are not separated"},
        {"4 m", {}, "\"4 m\" is not a number"},
        {"nan", {}, "\"nan\" is not a number"},
        {"inf", {}, "\"inf\" is not a number"},
        {"1e999", {}, "\"1e999\" is out of range"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ParseNumber(c.text, why), c.value) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    EXPECT_EQ(RangeText(TiltLimits, "degrees"), "-90 to 180 degrees");
    EXPECT_EQ(RangeText(SensorLimits, "mm"), "0.1 to 100 mm");
}

} // namespace
