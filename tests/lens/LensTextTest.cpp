// Chip sizes, resolutions, lenses and numbers as people type them.
#include "lens/LensText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace lens;

TEST(LensText, ChipSizesAsTheWindowListsThemWithAnyInchSign)
{
    // Index 0 is skipped: its name is the placeholder, which the refusal list at the end of this
    // test expects ParseChipSize to reject.
    for (int c = 1; c < ChipSizeCount; ++c) {
        const std::string name = ChipSizeName(TCameraChipSize(c));
        // Each name ends in a one-byte inch sign, so dropping the last byte leaves the bare
        // fraction, such as 1/2.7.
        const std::string bare = name.substr(0, name.size() - 1);
        // Bare text, surrounding spaces and each inch-sign spelling in this list must all map back
        // to the same chip.
        for (const std::string& text :
             {name, bare, " " + bare + " \xE2\x80\xB3", bare + "\xE2\x80\x9D", bare + "''", bare + " \""}) {
            EXPECT_EQ(ParseChipSize(text), TCameraChipSize(c)) << text;
        }
    }
    // Refused: empty text, a lone sign, the placeholder, a size not in the table, a word unit and
    // a doubled sign. 1/3.0 equals 1/3 in value yet is refused, so matching is by text.
    for (const char* text : {"", "\"", "---", "1/9", "1/3.0", "1/3 inch", "2/3\"\""})
        EXPECT_EQ(ParseChipSize(text), std::nullopt) << text;
}

// Any size is accepted, not only listed ones, as long as both sides lie from 16 to 20000
// inclusive. A number too long to hold gets the range message rather than the syntax one, and a
// third separator or a sign is a syntax error.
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
    // Each case starts with an empty message; a success must leave it empty, and a failure must
    // set exactly the expected text.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(ParseResolution(c.text, why), c.pixels) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    // Formatting is the plain inverse of the accepted form, with a lowercase x.
    EXPECT_EQ(ResolutionText({2560, 1440}), "2560x1440");
}

// A single number is a fixed lens with equal ends, and a range keeps its ends in the order
// written. A leading minus still reads as a number and gets the focal-length message, while a
// decimal comma, a missing end or a third part gets the syntax message.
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

// Surrounding spaces are allowed but the number must fill the rest. nan and inf are refused, an
// overflow such as 1e999 gets its own message, and a comma gets an extra hint about the decimal
// mark.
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
    // RangeText writes the limits in shortest form, with no trailing zeros, joined by to and
    // followed by the unit.
    EXPECT_EQ(RangeText(TiltLimits, "degrees"), "-90 to 180 degrees");
    EXPECT_EQ(RangeText(SensorLimits, "mm"), "0.1 to 100 mm");
}

// The fast fixed form writes what the library writes: exact halves to the
// even digit, values a hair either side of a half, signs of values that
// round to zero, values past its fast range, and a sweep of lengths.
TEST(LensText, FixedFormAsTheLibraryWritesIt)
{
    const auto library = [](double v, int decimals) {
        // 400 bytes hold any double in fixed form with up to seven decimals, since the largest
        // finite double has 309 integer digits.
        char buffer[400];
        // std::to_chars with fixed format and a precision writes the exact binary value, correctly
        // rounded; that output is the reference the fast form must match.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
        return std::string(buffer, r.ptr);
    };
    const auto fast = [](double v, int decimals) {
        char buffer[400];
        const auto r = FixedToChars(buffer, buffer + sizeof buffer, v, decimals);
        // The fast form must not report an error for any of these inputs, infinities and NaN
        // included.
        EXPECT_EQ(r.ec, std::errc());
        return std::string(buffer, r.ptr);
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 0.125 and 2.5 are exact in binary and test ties to even. 1.005 and 2.675 only look like
    // halves; binary stores them just below the half, so they round down.
    const double values[] = {0,
                             -0.0,
                             0.125,
                             0.375,
                             2.5,
                             3.5,
                             -0.125,
                             0.05,
                             1.005,
                             2.675,
                             0.25,
                             -0.001,
                             0.2499999,
                             0.7501,
                             1e-300,
                             -1e-300,
                             3.9e9,
                             4e9,
                             1e15,
                             -2.5e20,
                             123456.785,
                             999.995,
                             0.49999999999999994,
                             inf,
                             -inf,
                             std::nextafter(0.5, 0.0),
                             std::nextafter(0.5, 1.0),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    for (const double v : values) {
        for (int decimals = 0; decimals <= 7; ++decimals)
            EXPECT_EQ(fast(v, decimals), library(v, decimals)) << v << " with " << decimals;
    }
    // A fixed seed keeps the 200000-value sweep the same on every run.
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> lengths(-1000, 1000);
    for (int i = 0; i < 200000; ++i) {
        // The number of decimals cycles through 0 to 3.
        const int decimals = i % 4;
        // Every fourth a value close to a half of the last digit.
        double v = lengths(random);
        if (i % 4 == 0)
            v = (std::round(v * 1000) + 0.5) / std::pow(10.0, decimals == 0 ? 0 : decimals);
        // ASSERT ends the test at the first mismatch rather than reporting thousands of them.
        ASSERT_EQ(fast(v, decimals), library(v, decimals)) << v << " with " << decimals;
    }
}

} // namespace
