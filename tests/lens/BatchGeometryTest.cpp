// Camera lists with the columns of where a camera hangs and of a datasheet's
// sensor: the added columns against the camera geometry, today's lists
// unchanged against the window's lens model, and the errors of the new
// columns.
#include "lens/BatchCalculator.h"
#include "lens/CameraGeometry.h"
#include "lens/Csv.h"
#include "lens/LensText.h"
#include "lens/VizaDaziulate.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace {

using namespace lens;

// One run of the calculator over a list: its summary, its output parsed back into fields with the
// header first, and each error line it reported.
struct ListRun {
    BatchSummary summary;
    std::vector<std::vector<std::string>> rows; // header first
    std::vector<std::string> errors;
};

ListRun batch(const std::string& input)
{
    ListRun r;
    std::string out;
    // The file name given is the one every error begins with, as in "cams.csv:2: ...".
    r.summary = RunBatch(input, out, "cams.csv", [&](const std::string& e) { r.errors.push_back(e); });
    // The output is read back with the separator the run reports in its summary.
    csv::Reader reader(out, r.summary.separator);
    csv::Record rec;
    while (reader.Next(rec)) {
        // Each output record must parse cleanly, so a quoting mistake in the writer shows here.
        EXPECT_EQ(rec.error, "");
        r.rows.push_back(rec.fields);
    }
    return r;
}

// As camera lists write numbers: exact halves of the binary value go to
// the even digit (10.625 is 10.62).
std::string fixed(double v, int decimals, bool comma = false)
{
    char buffer[64];
    // to_chars with a precision rounds the exact binary value: 10.625 lies exactly on the half and
    // goes to 10.62, while 2.675 is stored just below it and gives 2.67.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    // For semicolon lists, whose decimal mark is the comma.
    if (comma)
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Indexed by a TScenarioRating value, so the order must match that enum's values.
const char* const Ratings[] = {"red", "yellow", "green"};

// What the list must hold after the input columns: the calculator's columns
// from TVizaDaziulate.
std::vector<std::string> modelColumns(double focal, double distance, double width, const TVizaDaziResult& r)
{
    // Focal, distance and width with 2 decimals, the angle with 1, pixels per metre as a whole
    // number, then one rating per scenario: 5 + ScenarioCount columns.
    std::vector<std::string> out = {fixed(focal, 2), fixed(distance, 2), fixed(width, 2), fixed(r.Angle, 1),
                                    std::to_string(r.PixelPerMeter)};
    for (int s = 0; s < ScenarioCount; ++s)
        out.emplace_back(Ratings[RateScenario(TScenario(s), r.PixelPerMeter)]);
    return out;
}

TEST(BatchGeometry, WithoutTheNewColumnsEveryRowReadsAsTheLensModelComputesIt)
{
    // Every chip at every resolution of the window, each way round, over
    // lengths of all sizes: the digits the window's model gives.
    const TVizaDaziulate model;
    // Lengths with at most one decimal, so that fixed(..., 1) writes each back as the very number
    // the model is given.
    const double distances[] = {1, 2.5, 7, 10, 33.3, 120, 999};
    const double widths[] = {1, 3.7, 5, 12.5, 100};
    const double focals[] = {2.8, 4, 6.3, 12, 50};
    std::string byWidth = "chip,resolution,distance,width\n";
    std::string byFocal = "chip,resolution,focal,distance\n";
    std::string byBoth = "chip,resolution,focal,width\n";
    std::vector<std::vector<std::string>> wantWidth, wantFocal, wantBoth;
    // Chip 0 is left out; every other chip is tried at every resolution.
    for (int c = 1; c < ChipSizeCount; ++c) {
        for (int r = 0; r < LensResolutionCount; ++r) {
            const auto chip = TCameraChipSize(c);
            const auto res = TLensResolution(r);
            // The chip name goes in quotes with any inner quote doubled, so a quote or comma in a
            // name cannot break the row.
            const std::string prefix = "\""
                + QString::fromStdString(ChipSizeName(chip)).replace("\"", "\"\"").toStdString() + "\","
                + ResolutionName(res) + ',';
            for (const double d : distances) {
                for (const double w : widths) {
                    byWidth += prefix + fixed(d, 1) + ',' + fixed(w, 1) + '\n';
                    // Distance and width given: the model's value is the focal length, which
                    // becomes the first output column.
                    const auto R = model.getObjectiveSize(chip, res, d, w);
                    wantWidth.push_back(modelColumns(R.Value, d, w, R));
                }
                for (const double f : focals) {
                    const auto R = model.getSceneWidth(chip, res, f, d);
                    // Only combinations whose computed width lies inside SceneWidthLimits go into
                    // the list, keeping input rows and expected rows in step.
                    if (SceneWidthLimits.Contains(R.Value)) {
                        byFocal += prefix + fixed(f, 1) + ',' + fixed(d, 1) + '\n';
                        wantFocal.push_back(modelColumns(f, d, R.Value, R));
                    }
                }
            }
            for (const double f : focals) {
                for (const double w : widths) {
                    const auto R = model.getDistanceMeter(chip, res, f, w);
                    // The same filter for distances computed from focal length and width, against
                    // DistanceLimits.
                    if (DistanceLimits.Contains(R.Value)) {
                        byBoth += prefix + fixed(f, 1) + ',' + fixed(w, 1) + '\n';
                        wantBoth.push_back(modelColumns(f, R.Value, w, R));
                    }
                }
            }
        }
    }
    // Each of the three lists is run on its own and compared row by row with its expectations.
    for (const auto& [input, want] : {std::pair{&byWidth, &wantWidth}, {&byFocal, &wantFocal}, {&byBoth, &wantBoth}}) {
        const ListRun run = batch(*input);
        // Any error fails at once, since a refused row would shift every later comparison.
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        ASSERT_EQ(run.rows.size(), want->size() + 1);
        // 4 input columns plus 10 from the calculator: no geometry columns appear when the header
        // names none of their inputs.
        EXPECT_EQ(run.rows[0].size(), 14u) << "no columns beyond today's";
        for (std::size_t i = 0; i < want->size(); ++i) {
            // Skips the 4 input columns echoed at the start of each row.
            const std::vector<std::string> got(run.rows[i + 1].begin() + 4, run.rows[i + 1].end());
            ASSERT_EQ(got, (*want)[i]) << "row " << i + 2 << " of\n" << input->substr(0, 40);
        }
    }
    // Lower bounds, so the limit filters cannot quietly leave almost nothing to compare.
    EXPECT_GT(wantFocal.size(), 1000u);
    EXPECT_GT(wantBoth.size(), 500u);
}

// The 10 header names that follow the 10 calculator columns, in output order.
const std::vector<std::string> GeometryColumns = {"vangle", "scene_height", "slant",   "tilt",      "blind",
                                                  "far",    "detect",       "observe", "recognise", "identify"};

// The columns a row must get, formatted from the library's own view.
std::vector<std::string> libraryColumns(const CameraSpec& spec, bool comma = false)
{
    const CameraView view = Evaluate(spec);
    EXPECT_TRUE(view.Ok()) << ProblemText(view.Problem);
    // Only Ends[0] is compared; where a spec gives a focal length, spec() sets both ends to it.
    const LensEnd& e = view.Ends[0];
    std::vector<std::string> out = {fixed(e.FocalMm, 2, comma), fixed(e.DistanceM, 2, comma),
                                    fixed(e.SceneWidthM, 2, comma), fixed(e.HorizontalAngleDeg, 1, comma),
                                    std::to_string(e.PixelPerMeter)};
    for (const TScenarioRating r : e.Ratings)
        out.emplace_back(Ratings[r]);
    out.push_back(fixed(e.VerticalAngleDeg, 1, comma));
    out.push_back(fixed(e.SceneHeightM, 2, comma));
    // The four ground columns are filled only when the view has a ground, which needs a camera
    // height; otherwise they stay empty, as the Yard row below shows.
    if (e.Ground) {
        out.push_back(fixed(e.SlantM, 2, comma));
        out.push_back(fixed(e.Ground->TiltDeg, 1, comma));
        // A view edge that never meets the ground is written as "horizon".
        out.push_back(e.Ground->BlindM ? fixed(*e.Ground->BlindM, 2, comma) : "horizon");
        out.push_back(e.Ground->FarM ? fixed(*e.Ground->FarM, 2, comma) : "horizon");
    } else {
        out.insert(out.end(), 4, "");
    }
    // One column per DORI level; a level with no reach is written as "none".
    for (const DoriReach& d : e.Dori)
        out.push_back(d.DistanceM ? fixed(*d.DistanceM, 2, comma) : "none");
    return out;
}

// Builds the spec a list row should become: a focal length fills both lens ends with the same
// value, and what is not given stays unset.
CameraSpec spec(TCameraChipSize chip, Resolution pixels, std::optional<double> focal, std::optional<double> distance,
                std::optional<double> width, std::optional<MountingSpec> mounting = {})
{
    CameraSpec s;
    s.Sensor.Chip = chip;
    s.Pixels = pixels;
    if (focal)
        s.Lens = LensSpec{*focal, *focal};
    s.DistanceM = distance;
    s.SceneWidthM = width;
    s.Mounting = mounting;
    return s;
}

TEST(BatchGeometry, TheNewColumnsAreTheGeometrysDigits)
{
    // Gate gives a camera height only, Yard no height, Hall height, object height and tilt, Stairs
    // a camera below the object, and Mast a negative tilt.
    const ListRun run = batch("name,chip,resolution,distance,width,height,object_height,tilt\n"
                              "Gate,1/2.7,2560x1440,15,5,4,,\n"
                              "Yard,1/3,1920x1080,20,8,,,\n"
                              "Hall,1/3,1920x1080,10,4,3,1.5,60\n"
                              "Stairs,2/3,1280x1024,10,4,1,3,\n"
                              "Mast,1/1.8,3840x2160,120,30,12,,-2.5\n");
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    ASSERT_EQ(run.rows.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(run.rows[0].end() - 10, run.rows[0].end()), GeometryColumns);
    // 8 input, 10 calculator and 10 geometry columns.
    EXPECT_EQ(run.rows[0].size(), 8u + 10 + 10);
    // An empty object_height is expected as 1.7 m and an empty tilt stays unset. For Gate, 4 - 1.7
    // = 2.3 m between camera and object makes the slant sqrt(15^2 + 2.3^2) = 15.18 m and the tilt
    // atan(2.3 / 15) = 8.7 degrees, as checked below.
    const CameraSpec specs[] = {
        spec(ccs1_2_7, {2560, 1440}, {}, 15, 5, MountingSpec{4, 1.7, {}}),
        spec(ccs1_3, {1920, 1080}, {}, 20, 8),
        spec(ccs1_3, {1920, 1080}, {}, 10, 4, MountingSpec{3, 1.5, 60}),
        spec(ccs2_3, {1280, 1024}, {}, 10, 4, MountingSpec{1, 3, {}}),
        spec(ccs1_1_8, {3840, 2160}, {}, 120, 30, MountingSpec{12, 1.7, -2.5}),
    };
    for (std::size_t i = 0; i < std::size(specs); ++i) {
        const auto& row = run.rows[i + 1];
        // Compared from column 8 on, past the echoed input.
        EXPECT_EQ(std::vector<std::string>(row.begin() + 8, row.end()), libraryColumns(specs[i])) << row[0];
    }
    // The first row by hand: the slant 15.18 m, aimed 8.7 degrees down, the
    // view's lower edge 8.7 + 10.6 / 2 degrees down meets the ground at
    // 4 / tan 14.0 = 16.03 m, the upper one at 4 / tan 3.4 = 66.87 m.
    EXPECT_EQ(std::vector<std::string>(run.rows[1].begin() + 8, run.rows[1].end()),
              (std::vector<std::string>{"16.59", "15.00", "5.00",   "18.7",   "512",   "green", "green",
                                        "green", "green", "green",  "10.6",   "2.81",  "15.18", "8.7",
                                        "16.03", "66.87", "310.78", "124.29", "62.12", "30.99"}));
    // Without a height the ground is not told; the DORI distances are the
    // slant ones.
    EXPECT_EQ(std::vector<std::string>(run.rows[2].begin() + 20, run.rows[2].end()),
              (std::vector<std::string>{"", "", "", "", "192.00", "76.80", "38.40", "19.20"}));
    // Looking up the stairs: the view above the horizon sees no ground.
    EXPECT_EQ(run.rows[4][21], "-11.3");
    // Stairs: the object is 3 - 1 = 2 m above the camera at 10 m, so the tilt is atan(2 / 10) =
    // 11.3 degrees upward, written negative.
    EXPECT_EQ(run.rows[4][22], "horizon");
    EXPECT_EQ(run.rows[4][23], "horizon");
}

TEST(BatchGeometry, ADatasheetsSensorWithSemicolonsAndDecimalCommas)
{
    // Semicolons separate the fields and commas mark decimals; A gives sensor width and height, B
    // a width only, C a chip size, and D no camera height.
    const ListRun run = batch("name;sensor_width;sensor_height;chip;resolution;focal;width;height\n"
                              "A;5,6;3,1;;2560x1440;4;5;4\n"
                              "B;5,6;;;2560x1440;4;5;4\n"
                              "C;;;1/3;1920x1080;4;5;4\n"
                              "D;7,18;;;3072x2048;8;5;\n");
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    ASSERT_EQ(run.rows.size(), 5u);
    // Adds a datasheet's sensor dimensions to a spec whose chip is ccsNONE; a missing height stays
    // unset.
    const auto sensor = [](CameraSpec s, double w, std::optional<double> h) {
        s.Sensor.WidthMm = w;
        s.Sensor.HeightMm = h;
        return s;
    };
    // Rows with a camera height of 4 get the assumed 1.7 m object height; D, without a height,
    // gets no mounting at all.
    const CameraSpec specs[] = {
        sensor(spec(ccsNONE, {2560, 1440}, 4, {}, 5, MountingSpec{4, 1.7, {}}), 5.6, 3.1),
        sensor(spec(ccsNONE, {2560, 1440}, 4, {}, 5, MountingSpec{4, 1.7, {}}), 5.6, {}),
        spec(ccs1_3, {1920, 1080}, 4, {}, 5, MountingSpec{4, 1.7, {}}),
        sensor(spec(ccsNONE, {3072, 2048}, 8, {}, 5), 7.18, {}),
    };
    for (std::size_t i = 0; i < std::size(specs); ++i) {
        const auto& row = run.rows[i + 1];
        // comma is true, so the expected digits use the decimal comma too.
        EXPECT_EQ(std::vector<std::string>(row.begin() + 8, row.end()), libraryColumns(specs[i], true)) << row[0];
    }
    // A distance from focal and width with a height is the horizontal one:
    // S = 4 5 / 5.6 = 3.57 m, D = sqrt(3.57^2 - 2.3^2) = 2.73 m.
    EXPECT_EQ(run.rows[1][9], "2,73");
    // Counting the 8 input columns, index 9 is the distance column and index 20 the slant column.
    EXPECT_EQ(run.rows[1][20], "3,57");
}

TEST(BatchGeometry, TheNewColumnsGetTheSameClearErrors)
{
    // Each case is a header and one row that must fail with exactly this message. "1e3" is read as
    // 1000 and so falls outside the range; header names are matched without regard to case, as
    // "Height" shows. In the last case focal 1 and width 1 on a 1/3 chip give a slant of 0.20 m,
    // less than the 2.3 m between a 4 m camera and the assumed 1.7 m object.
    const struct {
        const char* header;
        const char* row;
        const char* error;
    } cases[] = {
        {"chip,resolution,distance,width,height", "1/3,1920x1080,10,5,1000",
         "column 5 (height): \"1000\" is outside 0 to 999 m"},
        {"chip,resolution,distance,width,height", "1/3,1920x1080,10,5,-1",
         "column 5 (height): \"-1\" is outside 0 to 999 m"},
        {"chip,resolution,distance,width,height", "1/3,1920x1080,10,5,four",
         "column 5 (height): \"four\" is not a number"},
        {"chip,resolution,distance,width,height,object_height", "1/3,1920x1080,10,5,4,1e3",
         "column 6 (object_height): \"1e3\" is outside 0 to 999 m"},
        {"chip,resolution,distance,width,height,tilt", "1/3,1920x1080,10,5,4,181",
         "column 6 (tilt): \"181\" is outside -90 to 180 degrees"},
        {"chip,resolution,distance,width,height,tilt", "1/3,1920x1080,10,5,4,-91",
         "column 6 (tilt): \"-91\" is outside -90 to 180 degrees"},
        {"chip,resolution,distance,width,height,tilt", "1/3,1920x1080,10,5,,30",
         "column 6 (tilt): a tilt needs a camera height in column 5 (height)"},
        {"chip,resolution,distance,width,height,object_height", "1/3,1920x1080,10,5,,1.7",
         "column 6 (object_height): an object height needs a camera height in column 5 (height)"},
        {"chip;resolution;distance;width;Height", "1/3;1920x1080;10;5;4.5",
         "column 5 (Height): \"4.5\" is not a number: in a semicolon-separated file the decimal mark is the comma"},
        {"chip\tresolution\tdistance\twidth\ttilt\theight", "1/3\t1920x1080\t10\t5\t2,500\t4",
         "column 5 (tilt): \"2,500\" can be read as 2,5 or as 2500: write 2,5 or 2500"},
        {"chip,sensor_width,resolution,distance,width", "1/3,5.6,1920x1080,10,5",
         "column 1 (chip): \"1/3\" and a sensor width in column 2 (sensor_width) are both given: give one of them"},
        {"chip,sensor_width,resolution,distance,width", ",,1920x1080,10,5",
         "column 1 (chip): is empty, as is column 2 (sensor_width): give one of them"},
        {"sensor_width,resolution,distance,width", ",1920x1080,10,5", "column 1 (sensor_width): is empty"},
        {"sensor_width,resolution,distance,width", "0.05,1920x1080,10,5",
         "column 1 (sensor_width): \"0.05\" is outside 0.1 to 100 mm"},
        {"sensor_width,sensor_height,resolution,distance,width", "5.6,200,1920x1080,10,5",
         "column 2 (sensor_height): \"200\" is outside 0.1 to 100 mm"},
        {"chip,sensor_width,sensor_height,resolution,distance,width", "1/3,,3.1,1920x1080,10,5",
         "column 3 (sensor_height): a sensor height goes with a sensor width, not with a chip size"},
        {"chip,resolution,distance,width,height", "1/3,12x1080,10,5,4",
         "column 2 (resolution): \"12x1080\": a resolution has 16 to 20000 pixels across and down"},
        {"chip,resolution,focal,width,height", "1/3,1920x1080,1,1,4",
         "the slant distance this focal length gives, 0.20 m, is shorter than the height between camera and object, "
         "2.30 m"},
    };
    for (const auto& c : cases) {
        const ListRun run = batch(std::string(c.header) + "\n" + c.row + "\n");
        EXPECT_EQ(run.errors, std::vector<std::string>{std::string("cams.csv:2: ") + c.error}) << c.row;
        EXPECT_EQ(run.summary.failed, 1) << c.row;
        EXPECT_EQ(run.rows.size(), 1u) << c.row;
    }
}

TEST(BatchGeometry, HeadersThatCannotWork)
{
    // Headers the list cannot be run with at all; "HEIGHT" repeats "height" since case is ignored.
    const struct {
        const char* header;
        const char* error;
    } cases[] = {
        {"chip,resolution,distance,width,tilt", "column 5 (tilt) needs a column \"height\""},
        {"chip,resolution,distance,width,object_height", "column 5 (object_height) needs a column \"height\""},
        {"sensor_height,chip,resolution,distance,width", "column 1 (sensor_height) needs a column \"sensor_width\""},
        {"resolution,distance,width,height", "the header has no column \"chip\" and no column \"sensor_width\""},
        {"chip,resolution,distance,width,height,HEIGHT", "column 6 (height) is named twice"},
    };
    for (const auto& c : cases) {
        // A header alone is enough, since these faults are found before any row is read.
        const ListRun run = batch(std::string(c.header) + "\n");
        EXPECT_TRUE(run.summary.unusable) << c.header;
        EXPECT_EQ(run.errors, std::vector<std::string>{std::string("cams.csv:1: ") + c.error}) << c.header;
    }
}

} // namespace
