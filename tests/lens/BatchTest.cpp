// Camera lists through --batch: the CSV in and out, the results against the
// lens model, bad files.
#include "lens/BatchCalculator.h"
#include "lens/Csv.h"
#include "lens/VizaDaziulate.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Holds one run's results: the summary RunBatch returned, its output parsed back into records, and
// every reported message in the order the callback got it.
struct BatchRun {
    lens::BatchSummary summary;
    std::vector<std::vector<std::string>> rows; // output records, header first
    // Each message starts with "cams.csv", the name every helper passes to RunBatch. It is
    // followed by ":line" when a line is known.
    std::vector<std::string> errors;
};

// Runs a whole input string and parses the written output. An empty output gives no rows, which
// the unusable-file tests rely on.
BatchRun batch(const std::string& input)
{
    BatchRun r;
    std::string out;
    // The callback captures r by reference, so messages land in r.errors while RunBatch is still
    // running.
    r.summary = lens::RunBatch(input, out, "cams.csv", [&](const std::string& e) { r.errors.push_back(e); });
    csv::Reader reader(out);
    csv::Record rec;
    while (reader.Next(rec)) {
        // The batch output must itself be well-formed CSV. A record the reader flags fails the
        // calling test even if its fields happen to match.
        EXPECT_EQ(rec.error, "");
        r.rows.push_back(rec.fields);
    }
    return r;
}

// Formats v as the batch writes numbers with a decimal dot. For example, fixed(28.07, 1) gives
// "28.1", and fixed(10, 2) gives "10.00".
std::string fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals).toStdString();
}

// Names of the ten columns RunBatch appends after the input's own columns, in order. With five
// input columns, focal is at index 5, distance 6, width 7, angle 8, density 9, and the five
// ratings at 10 to 14.
const std::vector<std::string> Added = {"focal", "distance", "width", "angle",   "density",
                                        "group", "person",   "face",  "details", "plate"};

TEST(Batch, EachKindOfInputGivesTheModelsDigits)
{
    const TVizaDaziulate model;
    // The arguments mirror rows a, b and c below: chip, resolution, then the two given lengths.
    // Each batch row must therefore reproduce the model's own figures.
    const auto R1 = model.getObjectiveSize(ccs1_3, res1920x1080, 10, 5);
    const auto R2 = model.getSceneWidth(ccs2_3, res1280x720, 12.5, 30);
    const auto R3 = model.getDistanceMeter(ccs1_2_7, res2560x1440, 4, 3.5);

    // Columns in another order and letter case, an extra column carried
    // along with a comma, a quote and a line break in it, chip sizes with
    // and without an inch sign.
    auto withHeader = [](const std::string& given, const std::string& rows) {
        // Label comes first and the given columns last, so every run has five input fields and its
        // added fields start at index 5.
        return "Label,Resolution,CHIP," + given + "\r\n" + rows;
    };
    const BatchRun a = batch(
        withHeader("Distance,Width", "\"Gate, \"\"north\"\"\nside\",1920x1080,\"1/3\"\"\",10,5\n"));
    const BatchRun b = batch(withHeader("distance,focal", "Hall,1280 x 720,2/3,30,12.5\n"));
    const BatchRun c = batch(withHeader("WIDTH,focal", "Yard,2560x1440,1/2.7\xE2\x80\xB3,3.5,4\n"));
    // Every run must report nothing, write exactly the header plus one row, and name the added
    // columns as in Added.
    for (const BatchRun* run : {&a, &b, &c}) {
        // The message after << is only built when the check fails, so front() is read only when
        // errors is non-empty.
        EXPECT_TRUE(run->errors.empty()) << run->errors.front();
        ASSERT_EQ(run->rows.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(run->rows[0].begin() + 5, run->rows[0].end()), Added);
    }
    const auto& ra = a.rows[1];
    // The parsed label must equal the original text: the quotes are undoubled and the embedded
    // line feed is kept.
    EXPECT_EQ(ra[0], "Gate, \"north\"\nside");
    // Input fields are copied through as given, so the chip keeps its inch sign even though it was
    // parsed as a chip size.
    EXPECT_EQ(ra[2], "1/3\"");
    EXPECT_EQ(
        std::vector<std::string>(ra.begin() + 5, ra.end()),
        (std::vector<std::string>{fixed(R1.Value, 2), "10.00", "5.00", fixed(R1.Angle, 1),
                                  std::to_string(R1.PixelPerMeter), "green", "green", "green", "green", "green"}));
    // Pins the model itself, so a change in the model cannot move both sides of the comparison
    // together. 1920 pixels across a 5 m width gives 1920 / 5 = 384 pixels per metre.
    EXPECT_EQ(R1.PixelPerMeter, 384);
    EXPECT_EQ(fixed(R1.Angle, 1), "28.1");

    const auto& rb = b.rows[1];
    // In b the focal column comes last, yet the added columns keep their fixed order: given focal
    // 12.5 at index 5, given distance 30 at 6, computed width at 7.
    EXPECT_EQ(rb[5], "12.50");
    EXPECT_EQ(rb[6], "30.00");
    EXPECT_EQ(rb[7], fixed(R2.Value, 2));
    // The density is compared against std::to_string of the model's PixelPerMeter, matching the
    // whole-number form in the reference table.
    EXPECT_EQ(rb[9], std::to_string(R2.PixelPerMeter));

    const auto& rc = c.rows[1];
    // In c the width and focal are given, so the distance at index 6 is the only computed length.
    EXPECT_EQ(rc[5], "4.00");
    EXPECT_EQ(rc[6], fixed(R3.Value, 2));
    EXPECT_EQ(rc[7], "3.50");
}

// Reference figures checked through the batch alone. The header has four columns, so the five
// results sit at indices 4 to 8. The figures fit density = horizontal pixels / width, truncated
// (640 / 100 = 6.4 written 6, 1920 / 6.15 written 312). They fit angle = 2·atan(width /
// (2·distance)) for any chip: 1 m at 1 m gives 53.1, and 5 m at 10 m gives 28.1. For the 1/3 chip
// they fit focal = distance × 4.92 / width.
TEST(Batch, ReferenceFiguresOfTheLensModel)
{
    // The model's reference figures, as the batch writes them: lengths with
    // two decimals, the angle with one, the density whole.
    const struct {
        const char* header;
        const char* row;
        const char* results; // focal,distance,width,angle,density
    } cases[] = {
        {"chip,resolution,distance,width", "1/3,1920x1080,10,5", "9.84,10.00,5.00,28.1,384"},
        {"chip,resolution,distance,width", "1/2.7,640x480,20,4", "25.19,20.00,4.00,11.4,160"},
        {"chip,resolution,focal,distance", "1/3,1920x1080,8,10", "8.00,10.00,6.15,34.2,312"},
        {"chip,resolution,focal,width", "1/3,1920x1080,12,3", "12.00,7.32,3.00,23.2,640"},
        {"chip,resolution,distance,width", "1/2,640x480,1,1", "6.80,1.00,1.00,53.1,640"},
        {"chip,resolution,distance,width", "1/2,640x480,1,100", "0.07,1.00,100.00,177.7,6"},
        {"chip,resolution,distance,width", "1,768x480,1,1", "14.76,1.00,1.00,53.1,768"},
        {"chip,resolution,distance,width", "1,768x576,1,1", "13.60,1.00,1.00,53.1,768"},
    };
    for (const auto& c : cases) {
        // Each case is a header line plus one row, with LF endings.
        const BatchRun r = batch(std::string(c.header) + "\n" + c.row + "\n");
        ASSERT_EQ(r.rows.size(), 2u) << c.row;
        std::string got;
        // Joins fields 4 to 8 with commas, so a whole case compares as one string in the order of
        // the results comment.
        for (std::size_t i = 4; i < 9; ++i)
            got += (i > 4 ? "," : "") + r.rows[1][i];
        EXPECT_EQ(got, c.results) << c.row;
    }
}

// The cases place each threshold. Group turns yellow at 15 and green at 20; person at 30 and 50;
// face at 120 and 160; details at 150 and 200; plate at 200 and 300. One below each, such as 14,
// stays red.
TEST(Batch, RatingsFollowTheWindowsThresholdsAtEquality)
{
    // Density exactly at each threshold: Minimum is yellow, Good green.
    struct Case {
        int density;
        const char* ratings; // group, person, face, details, plate
    };
    const Case cases[] = {
        {14, "RRRRR"},  {15, "YRRRR"},  {20, "GRRRR"},  {30, "GYRRR"},  {50, "GGRRR"},
        {120, "GGYRR"}, {150, "GGYYR"}, {160, "GGGYR"}, {200, "GGGGY"}, {300, "GGGGG"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (int s = 0; s < ScenarioCount; ++s)
            got += "RYG"[RateScenario(TScenario(s), c.density)];
        EXPECT_EQ(got, c.ratings) << c.density << " pix/m";
    }
}

TEST(Batch, BadRowsAreNamedAndTheOthersStillComputed)
{
    // A 10 MiB chip value still counts as a single row error. Its message quotes only the first 40
    // characters followed by "...".
    const std::string longField(10 * 1024 * 1024, 'x');
    const BatchRun r = batch("chip,resolution,distance,width,note\n"
                             "1/3,1920x1080,10,5,ok\n"
                             "1/3,1920x1080,10,5\n" // one column short
                             "1/9,1920x1080,10,5,chip\n" // no such chip
                             "1/3,1920x,10,5,res\n" // no resolution
                             "1/3,1920x1080,ten,5,text\n" // text in a number field
                             "1/3,1920x1080,10,,empty\n" // empty number field
                             "1/3,1920x1080,0,5,zero\n" // nothing to compute
                             "1/3,1920x1080,10,-5,negative\n"
                             "1/3,1920x1080,nan,5,nan\n"
                             "\n" // blank lines are no rows
                             "1/2,1280x720,20,8,ok too\n"
                             + longField
                             + ",1920x1080,10,5,huge\n"
                               "1/3,1920x1080,10,5,\"open quote\n");
    EXPECT_FALSE(r.summary.unusable);
    EXPECT_EQ(r.summary.rows, 12);
    EXPECT_EQ(r.summary.failed, 10);
    ASSERT_EQ(r.rows.size(), 3u);
    // The note column, index 4, is copied unchanged, which identifies which rows survived.
    EXPECT_EQ(r.rows[1][4], "ok");
    EXPECT_EQ(r.rows[2][4], "ok too");
    const std::vector<std::string> expected = {
        "cams.csv:3: the row has 4 columns, the header 5",
        "cams.csv:4: column 1 (chip): unknown chip size \"1/9\"",
        "cams.csv:5: column 2 (resolution): unknown resolution \"1920x\": write pixels across x down, such as "
        "1920x1080",
        "cams.csv:6: column 3 (distance): \"ten\" is not a number",
        "cams.csv:7: column 4 (width): is empty",
        "cams.csv:8: column 3 (distance): \"0\" is outside the window's 1 to 999 m",
        "cams.csv:9: column 4 (width): \"-5\" is outside the window's 1 to 100 m",
        "cams.csv:10: column 3 (distance): \"nan\" is not a number",
        "cams.csv:13: column 1 (chip): unknown chip size \"" + std::string(40, 'x') + "...\"",
        "cams.csv:14: a quoted field is not closed before the end of the file",
    };
    EXPECT_EQ(r.errors, expected);
}

// Each case must return unusable, write no output at all (not even the header), and report the
// given message first. A byte-order mark followed only by blank lines counts as an empty file.
TEST(Batch, FilesWithoutAUsableHeaderComputeNothing)
{
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {"", "cams.csv:1: the file is empty: a header row naming the columns is needed"},
        {"\xEF\xBB\xBF\r\n\r\n", "cams.csv:1: the file is empty: a header row naming the columns is needed"},
        {"resolution,distance,width\n1920x1080,1,1\n", "cams.csv:1: the header has no column \"chip\""},
        {"chip,resolution,distance\n1/3,1920x1080,1\n",
         "cams.csv:1: the header must name two of the columns distance, width and focal; it names 1"},
        {"chip,chip,resolution,distance,width\n", "cams.csv:1: column 2 (chip) is named twice"},
    };
    for (const auto& c : cases) {
        const BatchRun r = batch(c.input);
        EXPECT_TRUE(r.summary.unusable) << c.error;
        EXPECT_TRUE(r.rows.empty()) << c.error;
        ASSERT_FALSE(r.errors.empty()) << c.error;
        EXPECT_EQ(r.errors.front(), c.error);
    }
}

// The output rows after the header, each as one line of text.
std::vector<std::string> outputLines(const std::string& input, std::vector<std::string>* errors = nullptr)
{
    std::string out;
    std::vector<std::string> seen;
    lens::RunBatch(input, out, "cams.csv", [&](const std::string& e) { seen.push_back(e); });
    if (errors)
        *errors = seen;
    else
        EXPECT_TRUE(seen.empty()) << seen.front();
    // Lines end as the input's header line does (TheResultsEndTheirLinesAsTheInputDoes).
    const std::string lineEnd = input.find_first_of("\r\n") != std::string::npos
            && input[input.find_first_of("\r\n")] == '\r' ?
        "\r\n" :
        "\n";
    std::vector<std::string> lines;
    // Splitting stops at the end of the output, so a final line end adds no empty line. For
    // example, "h\nr\n" gives {"h", "r"}, and an output without any line end gives one line.
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find(lineEnd, at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + lineEnd.size();
    }
    return lines;
}

// The cases show the rules. A semicolon header makes numbers read and written with decimal commas,
// and fields containing a semicolon are quoted. Tab files accept either decimal mark but write
// dots. A semicolon inside a quoted header field does not change the separator. From 12.5 m and 5
// m the focal is 12.5 × 4.92 / 5 = 12.30, and the angle is 2·atan(2.5 / 12.5) = 22.6.
TEST(Batch, TheHeaderTellsTheSeparatorAndSemicolonsGoWithDecimalCommas)
{
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> output; // header and row
    } cases[] = {
        {"commas",
         "chip,resolution,distance,width,note\n1/3,1920x1080,12.5,5,\"a; b\"\n",
         {"chip,resolution,distance,width,note,focal,distance,width,angle,density,group,person,face,details,plate",
          "1/3,1920x1080,12.5,5,a; b,12.30,12.50,5.00,22.6,384,green,green,green,green,green"}},
        {"semicolons, as spreadsheets of comma locales write them",
         "chip;resolution;distance;width;note\r\n1/3;1920x1080;12,5;5;\"a, b; c\"\r\n",
         {"chip;resolution;distance;width;note;focal;distance;width;angle;density;group;person;face;details;plate",
          "1/3;1920x1080;12,5;5;\"a, b; c\";12,30;12,50;5,00;22,6;384;green;green;green;green;green"}},
        {"tabs with a decimal comma",
         "chip\tresolution\tdistance\twidth\tnote\n1/3\t1920x1080\t12,5\t5\ta, b; c\n",
         {"chip\tresolution\tdistance\twidth\tnote\tfocal\tdistance\twidth\tangle\tdensity\tgroup\tperson\tface\t"
          "details\tplate",
          "1/3\t1920x1080\t12,5\t5\ta, b; c\t12.30\t12.50\t5.00\t22.6\t384\tgreen\tgreen\tgreen\tgreen\tgreen"}},
        {"tabs with a decimal dot",
         "chip\tresolution\tdistance\twidth\n1/3\t1920x1080\t12.5\t5\n",
         {"chip\tresolution\tdistance\twidth\tfocal\tdistance\twidth\tangle\tdensity\tgroup\tperson\tface\tdetails\t"
          "plate",
          "1/3\t1920x1080\t12.5\t5\t12.30\t12.50\t5.00\t22.6\t384\tgreen\tgreen\tgreen\tgreen\tgreen"}},
        {"a semicolon in a header of commas",
         "\"site; floor\",chip,resolution,distance,width\nA,1/3,1920x1080,12.5,5\n",
         {"site; floor,chip,resolution,distance,width,focal,distance,width,angle,density,group,person,face,details,"
          "plate",
          "A,1/3,1920x1080,12.5,5,12.30,12.50,5.00,22.6,384,green,green,green,green,green"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outputLines(c.input), c.output) << c.what;
}

// The added fields of an output line: what follows its first n fields.
std::string addedFields(const std::string& line, int n, char separator = ',')
{
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = line.find(separator, at) + 1;
    return line.substr(at);
}

// The header offers distance, width and focal. Each row leaves one of them empty, which decides
// what that row computes.
TEST(Batch, WithAllThreeColumnsEachRowFillsTwo)
{
    // Each row as a list of its own two columns writes it.
    const std::vector<std::string> lines = outputLines("chip,resolution,distance,width,focal\n"
                                                       "1/3,1920x1080,10,5,\n"
                                                       "1/3,1920x1080,10,,8\n"
                                                       "1/3,1920x1080,,3,12\n");
    ASSERT_EQ(lines.size(), 4u);
    // The empty focal field is written back empty, then the added fields follow as in the first
    // reference case.
    EXPECT_EQ(lines[1], "1/3,1920x1080,10,5,,9.84,10.00,5.00,28.1,384,green,green,green,green,green");
    EXPECT_EQ(lines[2],
              "1/3,1920x1080,10,,8,"
                  + addedFields(outputLines("chip,resolution,distance,focal\n1/3,1920x1080,10,8\n")[1], 4));
    EXPECT_EQ(lines[3],
              "1/3,1920x1080,,3,12,"
                  + addedFields(outputLines("chip,resolution,width,focal\n1/3,1920x1080,3,12\n")[1], 4));

    std::vector<std::string> errors;
    // Three filled columns, one filled column, and a non-number each fail their row. The last row
    // fills two columns, so its reported fault is the text "x".
    const std::vector<std::string> none = outputLines("chip,resolution,distance,width,focal\n"
                                                      "1/3,1920x1080,10,5,8\n"
                                                      "1/3,1920x1080,10,,\n"
                                                      "1/3,1920x1080,10,x,\n",
                                                      &errors);
    EXPECT_EQ(none.size(), 1u);
    const std::vector<std::string> expected = {
        "cams.csv:2: a row fills two of the columns distance, width and focal; this one fills 3",
        "cams.csv:3: a row fills two of the columns distance, width and focal; this one fills 1",
        "cams.csv:4: column 4 (width): \"x\" is not a number",
    };
    EXPECT_EQ(errors, expected);
}

TEST(Batch, AZoomLensGivesARowForEachEnd)
{
    // Expected added fields for a single focal length, taken from a one-focal run after its five
    // input columns.
    const auto fixedRow = [](const std::string& focal) {
        return addedFields(outputLines("chip,resolution,distance,focal,name\n1/3,1920x1080,10," + focal + ",Gate\n")[1],
                           5);
    };
    // Either way round, the shorter focal length first; an en dash as well.
    for (const std::string zoom : {"2.8-12", "12-2.8",
                                   "2.8\xE2\x80\x93"
                                   "12",
                                   " 2.8 - 12 "}) {
        std::string out;
        const lens::BatchSummary summary = lens::RunBatch("chip,resolution,distance,focal,name\n1/3,1920x1080,10,"
                                                              + zoom + ",Gate\n",
                                                          out, "cams.csv", [](const std::string& e) { FAIL() << e; });
        // The zoom counts as one input row in summary.rows, while summary.zooms counts it and two
        // output rows are written.
        EXPECT_EQ(summary.rows, 1);
        EXPECT_EQ(summary.zooms, 1);
        // Both output rows repeat the input fields exactly, including the zoom text as typed,
        // spaces and dash alike.
        const std::string prefix = "1/3,1920x1080,10," + zoom + ",Gate,";
        EXPECT_EQ(out,
                  "chip,resolution,distance,focal,name,focal,distance,width,angle,density,group,person,face,details,"
                  "plate\n"
                      + prefix + fixedRow("2.8") + "\n" + prefix + fixedRow("12") + "\n")
            << zoom;
    }
    // Semicolons: decimal commas in each end.
    const std::vector<std::string> comma = outputLines("chip;resolution;distance;focal\n1/3;1920x1080;10;2,8-12\n");
    ASSERT_EQ(comma.size(), 3u);
    // The prefix is 32 bytes: the input fields, the focal written "2,80", and the start of the
    // distance "10,00" in decimal commas.
    EXPECT_EQ(comma[1].substr(0, 32), "1/3;1920x1080;10;2,8-12;2,80;10,");
    EXPECT_EQ(comma[2].substr(0, 33), "1/3;1920x1080;10;2,8-12;12,00;10,");

    std::vector<std::string> errors;
    // A missing end counts as an empty field, and a 0 end fails the greater-than-0 rule. Each end
    // is range-checked: at 100 m a 1 mm focal gives 100 × 4.92 / 1 = 492 m of width. One failing
    // end rejects the whole row, so no row is written for the 12 end either.
    const std::vector<std::string> none = outputLines("chip,resolution,distance,focal\n"
                                                      "1/3,1920x1080,10,4-\n"
                                                      "1/3,1920x1080,10,2.8-0\n"
                                                      "1/3,1920x1080,10,2.8-x\n"
                                                      "1/3,1920x1080,100,1-12\n",
                                                      &errors);
    EXPECT_EQ(none.size(), 1u);
    const std::vector<std::string> expected = {
        "cams.csv:2: column 4 (focal): is empty",
        "cams.csv:3: column 4 (focal): \"0\" is not greater than 0",
        "cams.csv:4: column 4 (focal): \"x\" is not a number",
        "cams.csv:5: the width this focal length gives, 492.00 m, is outside the window's 1 to 100 m",
    };
    EXPECT_EQ(errors, expected);
}

// The decimal mark follows the separator: comma in semicolon files, dot in comma files, and either
// in tab files. A mark followed by exactly three digits is reported as ambiguous wherever it could
// be a thousands group. In tab files "0.500" is not reported as ambiguous: it is read and then
// fails only the distance range.
TEST(Batch, ANumberThatReadsTwoWaysIsAnError)
{
    const struct {
        const char* header;
        const char* row;
        const char* error; // empty: read
    } cases[] = {
        {"chip;resolution;distance;width", "1/3;1920x1080;1.000;5",
         "column 3 (distance): \"1.000\" can be read as 1 or as 1000: write 1 or 1000"},
        {"chip;resolution;distance;width", "1/3;1920x1080;12.500;5",
         "column 3 (distance): \"12.500\" can be read as 12,5 or as 12500: write 12,5 or 12500"},
        {"chip;resolution;distance;width", "1/3;1920x1080;12.5;5",
         "column 3 (distance): \"12.5\" is not a number: in a semicolon-separated file the decimal mark is the comma"},
        {"chip;resolution;distance;width", "1/3;1920x1080;1.000,5;5",
         "column 3 (distance): \"1.000,5\" is not a number: numbers are written without thousands separators"},
        {"chip;resolution;distance;width", "1/3;1920x1080;1,000;5", ""}, // the decimal mark: 1
        {"chip,resolution,distance,width", "1/3,1920x1080,\"1,000\",5",
         "column 3 (distance): \"1,000\" can be read as 1 or as 1000: write 1 or 1000"},
        {"chip,resolution,distance,width", "1/3,1920x1080,\"2,5\",5",
         "column 3 (distance): \"2,5\" is not a number: in a comma-separated file the decimal mark is the dot"},
        {"chip,resolution,distance,width", "1/3,1920x1080,1.000,5", ""}, // the decimal mark: 1
        {"chip\tresolution\tdistance\twidth", "1/3\t1920x1080\t1.000\t5",
         "column 3 (distance): \"1.000\" can be read as 1 or as 1000: write 1 or 1000"},
        {"chip\tresolution\tdistance\twidth", "1/3\t1920x1080\t2,250\t5",
         "column 3 (distance): \"2,250\" can be read as 2,25 or as 2250: write 2,25 or 2250"},
        {"chip\tresolution\tdistance\twidth", "1/3\t1920x1080\t10,25\t5", ""},
        {"chip\tresolution\tdistance\twidth", "1/3\t1920x1080\t0.500\t5",
         "column 3 (distance): \"0.500\" is outside the window's 1 to 999 m"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        const auto lines = outputLines(std::string(c.header) + "\n" + c.row + "\n", &errors);
        if (*c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{std::string("cams.csv:2: ") + c.error}) << c.row;
            EXPECT_EQ(lines.size(), 1u) << c.row;
        } else {
            EXPECT_TRUE(errors.empty()) << c.row;
            EXPECT_EQ(lines.size(), 2u) << c.row;
        }
    }
}

// Given lengths are checked against the window's ranges, width 1 to 100 m and distance 1 to 999 m,
// and so are lengths computed from a focal length. Computed lengths are shown with two decimals. A
// distance of 1e-300 × 100 / 4.92 prints as 0.00. "1e999" overflows a double and is reported as
// out of range rather than as outside the window.
TEST(Batch, LengthsTheWindowWouldNotTakeAreErrors)
{
    const struct {
        const char* header;
        const char* row;
        const char* error;
    } cases[] = {
        {"chip,resolution,distance,width", "1/3,1920x1080,10,1e-9",
         "column 4 (width): \"1e-9\" is outside the window's 1 to 100 m"},
        {"chip,resolution,distance,width", "1/3,1920x1080,10,0.99",
         "column 4 (width): \"0.99\" is outside the window's 1 to 100 m"},
        {"chip,resolution,distance,width", "1/3,1920x1080,10,100.5",
         "column 4 (width): \"100.5\" is outside the window's 1 to 100 m"},
        {"chip,resolution,distance,width", "1/3,1920x1080,1000,5",
         "column 3 (distance): \"1000\" is outside the window's 1 to 999 m"},
        {"chip,resolution,distance,width", "1/3,1920x1080,1e999,5", "column 3 (distance): \"1e999\" is out of range"},
        {"chip,resolution,focal,distance", "1/3,1920x1080,0,10", "column 3 (focal): \"0\" is not greater than 0"},
        {"chip,resolution,focal,distance", "1/3,1920x1080,1e-9,10",
         "the width this focal length gives, 49200000000.00 m, is outside the window's 1 to 100 m"},
        {"chip,resolution,focal,width", "1/3,1920x1080,200,100",
         "the distance this focal length gives, 4065.04 m, is outside the window's 1 to 999 m"},
        {"chip,resolution,focal,width", "1/3,1920x1080,1e-300,100",
         "the distance this focal length gives, 0.00 m, is outside the window's 1 to 999 m"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        const auto lines = outputLines(std::string(c.header) + "\n" + c.row + "\n", &errors);
        EXPECT_EQ(errors, std::vector<std::string>{std::string("cams.csv:2: ") + c.error}) << c.row;
        EXPECT_EQ(lines.size(), 1u) << c.row;
    }
    // The edges themselves are taken.
    EXPECT_EQ(outputLines("chip,resolution,distance,width\n1/3,1920x1080,1,1\n1/3,1920x1080,999,100\n").size(), 3u);
}

// A door or ceiling camera looks at a person right below it: a row with a
// height may have a distance of 0, one without keeps the window's range.
TEST(Batch, ADistanceOf0GoesWithAHeightInItsRow)
{
    const struct {
        const char* row;
        const char* error; // empty: computed
    } cases[] = {
        {"1/3,1920x1080,0,,2.8,4", ""},
        {"1/3,1920x1080,-1,,2.5,4", "column 3 (distance): \"-1\" is outside 0 to 999 m with a camera height"},
        {"1/3,1920x1080,0,,,4", "column 3 (distance): \"0\" is outside the window's 1 to 999 m"},
    };
    // A distance computed from the focal length and the width may be short
    // too, where the camera hangs.
    const BatchRun computed = batch("chip,resolution,focal,width,height\n1/3,1920x1080,4,1.5,2.6\n");
    EXPECT_EQ(computed.errors, std::vector<std::string>{});
    ASSERT_EQ(computed.rows.size(), 2u);
    // Five input columns put the added focal at 5 and the added distance at 6.
    EXPECT_EQ(computed.rows[1][6], "0.82"); // the distance column added after focal
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        // The header puts height before focal, so the cases' fields run chip, resolution,
        // distance, width, height, focal.
        const auto lines = outputLines(std::string("chip,resolution,distance,width,height,focal\n") + c.row + "\n",
                                       &errors);
        if (*c.error == 0) {
            EXPECT_EQ(errors, std::vector<std::string>{}) << c.row;
            EXPECT_EQ(lines.size(), 2u) << c.row;
        } else {
            EXPECT_EQ(errors, std::vector<std::string>{std::string("cams.csv:2: ") + c.error}) << c.row;
            EXPECT_EQ(lines.size(), 1u) << c.row;
        }
    }
}

// When no known column is found, the message says which separator was assumed and lists the
// columns found. It names at most eight and counts the rest: ten columns give eight names "and 2
// more". A single column uses the singular, and a header with no separator is treated as split at
// commas.
TEST(Batch, AHeaderWithoutAnyKnownColumnSaysHowItWasSplit)
{
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {"Kamera;Chipgr\xC3\xB6\xC3\x9F"
         "e;Aufl\xC3\xB6sung;Entfernung\n1/3;1920x1080;10\n",
         "split at semicolons, it has the columns \"Kamera\", \"Chipgr\xC3\xB6\xC3\x9F"
         "e\", \"Aufl\xC3\xB6sung\", "
         "\"Entfernung\""},
        {"camera,sensor\n", "split at commas, it has the columns \"camera\", \"sensor\""},
        {"camera\tsensor\n", "split at tabs, it has the columns \"camera\", \"sensor\""},
        {"cameras\n", "split at commas, it has the column \"cameras\""},
        {"a,b,c,d,e,f,g,h,i,j\n",
         "split at commas, it has the columns \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\" and 2 more"},
    };
    for (const auto& c : cases) {
        const BatchRun r = batch(c.input);
        EXPECT_TRUE(r.summary.unusable);
        EXPECT_EQ(r.errors,
                  std::vector<std::string>{"cams.csv:1: the header names none of the columns chip, "
                                           "resolution, distance, width and focal; "
                                           + c.error});
    }
}

// Text as UTF-16, as spreadsheets save "Unicode text".
std::string utf16(const std::string& utf8, bool bigEndian, bool mark)
{
    std::string out;
    if (mark)
        out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar c : QString::fromStdString(utf8)) {
        const char16_t unit = c.unicode();
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST(Batch, UnicodeTextFromSpreadsheetsIsRead)
{
    const std::string text = "chip\tresolution\tdistance\twidth\tname\r\n1/3\xE2\x80\xB3\t1920x1080\t10\t5\t"
                             "T\xC3\xBCr \xF0\x9F\x9A\xAA\r\n";
    // The UTF-8 run is the reference. UTF-16 of either byte order, with or without a mark, must
    // produce the same output lines, so the output is written in UTF-8 whatever the input was.
    const std::vector<std::string> expected = outputLines(text);
    ASSERT_EQ(expected.size(), 2u);
    // 36 bytes cover the input fields, multibyte characters included, and the start of the
    // computed focal 9.84.
    EXPECT_EQ(expected[1].substr(0, 36), "1/3\xE2\x80\xB3\t1920x1080\t10\t5\tT\xC3\xBCr \xF0\x9F\x9A\xAA\t9.84");
    for (bool bigEndian : {false, true}) {
        for (bool mark : {true, false})
            EXPECT_EQ(outputLines(utf16(text, bigEndian, mark)), expected) << bigEndian << mark;
    }

    // Damaged or of a kind not read: said so, nothing computed.
    const std::string good = utf16(text, false, true);
    const struct {
        std::string input;
        std::string error;
    } cases[] = {
        {good.substr(0, good.size() - 1),
         "cams.csv: the file is UTF-16 text, damaged at byte " + std::to_string(good.size() - 1)
             + ": it ends in half a character"},
        {good.substr(0, 10) + std::string("\x00\xD8", 2) + "a" + std::string(1, 0) + good.substr(10),
         "cams.csv: the file is UTF-16 text, damaged at byte 11: a character's first half without its second"},
        {good.substr(0, 10) + std::string("\x00\xDC", 2) + good.substr(10),
         "cams.csv: the file is UTF-16 text, damaged at byte 11: a character's second half without its first"},
        {std::string("\xFF\xFE\0\0c\0\0\0", 8),
         "cams.csv: the file is UTF-32 text, which is not read: save it as CSV in UTF-8, or as Unicode text"},
    };
    for (const auto& c : cases) {
        const BatchRun r = batch(c.input);
        EXPECT_TRUE(r.summary.unusable) << c.error;
        EXPECT_TRUE(r.rows.empty()) << c.error;
        EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
    }
}

// The list as a stream handed over in pieces of the given size.
BatchRun streamed(const std::string& input, std::size_t piece, const lens::BatchLimits& limits = {})
{
    BatchRun r;
    std::size_t at = 0;
    const lens::ByteSource source = [&](char* buffer, std::size_t size, std::string&) {
        // Because at never passes input.size(), the subtraction cannot wrap. A piece of 1 splits
        // every quote, CR LF pair and multibyte character across calls.
        const std::size_t n = std::min({size, piece, input.size() - at});
        std::copy_n(input.data() + at, n, buffer);
        at += n;
        return std::int64_t(n);
    };
    std::string out;
    r.summary = lens::RunBatch(
        source, [&](std::string_view text) { out += text; }, "cams.csv",
        [&](const std::string& e) { r.errors.push_back(e); }, limits);
    csv::Reader reader(out);
    csv::Record rec;
    while (reader.Next(rec))
        r.rows.push_back(rec.fields);
    return r;
}

// Read a row at a time from pieces of any size (a quote, a CR LF or a
// character split between two), a list gives what its whole text gives.
TEST(BatchStream, PiecesOfAnySizeGiveWhatTheWholeTextGives)
{
    const std::string unicode = "chip\tresolution\tdistance\twidth\tname\r\n1/3\xE2\x80\xB3\t1920x1080\t10\t5\t"
                                "T\xC3\xBCr \xF0\x9F\x9A\xAA\r\n";
    // The inputs cover several cases: quoted CR LF and blank lines; an unknown chip; a quote after
    // leading spaces; a last row without a line break; a mark with semicolons, a zoom and lone CR
    // endings; an unclosed quote mid-file; a control character; empty text; only line breaks; and
    // UTF-16 in both byte orders.
    const std::string inputs[] = {
        "chip,resolution,distance,width,name\n1/3,1920x1080,10,5,\"Gate \"\"A\"\",\r\nnorth\"\r\n\r\n\n"
        "1/9,1920x1080,10,5,x\r\n  \"1/3\",1920x1080,12,6,\"\"\n1/3,1920x1080,10,5",
        "\xEF\xBB\xBF"
        "chip;resolution;focal;distance\r\n1/3;1920x1080;2,8-12;10\r1/3;1920x1080;4;10,5\r",
        "chip,resolution,focal,distance\n1/3,1920x1080,4,10\n1/3,\"unclosed,4,10\n1/3,1920x1080,4,10\n",
        "chip,resolution,focal,distance\n1/3,19\x1b[2Jx,4,10\n",
        "",
        "\n\n",
        unicode,
        utf16(unicode, false, true),
        utf16(unicode, true, false),
    };
    for (const std::string& input : inputs) {
        // The whole-string run is the reference each piece size must match in rows, messages and
        // counts.
        const BatchRun whole = batch(input);
        for (const std::size_t piece :
             {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(1) << 20}) {
            SCOPED_TRACE(::testing::Message() << "piece " << piece << ": " << input);
            const BatchRun r = streamed(input, piece);
            EXPECT_EQ(r.rows, whole.rows);
            EXPECT_EQ(r.errors, whole.errors);
            EXPECT_EQ(r.summary.rows, whole.summary.rows);
            EXPECT_EQ(r.summary.failed, whole.summary.failed);
            EXPECT_EQ(r.summary.unusable, whole.summary.unusable);
            // None of these inputs exceeds the default limits, so no streamed run may report
            // stopped.
            EXPECT_FALSE(r.summary.stopped);
        }
    }
    // Messages show control characters of the input escaped.
    EXPECT_EQ(batch(inputs[3]).errors,
              std::vector<std::string>{"cams.csv:2: column 2 (resolution): unknown resolution \"19\\x1b[2Jx\": write "
                                       "pixels across x down, such as 1920x1080"});
}

// A row, a field or the whole input over its limit: the row with a long
// field fails alone; a long row or input stops the reading there, named
// with its line, after the rows before it were computed.
TEST(BatchStream, EachLimitIsKeptAndNamedWithItsLine)
{
    const std::string header = "chip,resolution,focal,distance,name\n"; // 36 bytes
    const std::string row = "1/3,1920x1080,4,10,ab\n"; // 22 bytes
    // 36 + 3 × 22 = 102 bytes, the exact size of the header plus three rows. That is the input
    // limit the cases use and the figure their messages name.
    constexpr std::uint64_t exact = 36 + 3 * 22; // the header and three rows
    const struct {
        const char* what;
        std::string input;
        std::uint64_t inputLimit;
        std::int64_t computed;
        bool stopped;
        std::vector<std::string> errors;
    } cases[] = {
        {"within", header + row + row + row, exact, 3, false, {}},
        {"a long field",
         header + row + "1/3,1920x1080,4,10,abcdefghijk\n" + row,
         1000,
         2,
         false,
         {"cams.csv:3: column 5 is longer than 10 bytes (the limit of a field)"}},
        {"a long row",
         header + row + "1/3,1920x1080,4,10,\"ab\n" + std::string(30, 'x') + "\"\n" + row,
         1000,
         1,
         true,
         {"cams.csv:3: the row is longer than 40 bytes (the limit of a row); nothing from here on is read"}},
        {"a long header",
         std::string(41, 'c') + "\n" + row,
         1000,
         0,
         false,
         {"cams.csv:1: the row is longer than 40 bytes (the limit of a row); nothing from here on is read"}},
        {"a long input, at a row's end",
         header + row + row + row + row,
         exact,
         3,
         true,
         {"cams.csv:5: the list is longer than 102 bytes (the limit of the input); nothing from here on is read"}},
        {"a long input, within a row",
         header + row + row + "1/3,1920x1080,4,10,abcd\n",
         exact,
         2,
         true,
         {"cams.csv:4: the list is longer than 102 bytes (the limit of the input); nothing from here on is read"}},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(1) << 20}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", piece " << piece);
            // Limits of 40 bytes per row and 10 per field, matching the limits the messages name,
            // plus each case's input limit.
            const BatchRun r = streamed(c.input, piece, lens::BatchLimits{40, 10, c.inputLimit});
            EXPECT_EQ(r.errors, c.errors);
            // Counts computed rows as output records minus the header, or 0 when nothing was
            // written, as with the long header.
            EXPECT_EQ(std::int64_t(r.rows.size()) - (r.rows.empty() ? 0 : 1), c.computed);
            EXPECT_EQ(r.summary.stopped, c.stopped);
        }
    }
}

// Damaged UTF-16 in a stream stops the reading where it is found.
TEST(BatchStream, DamagedUnicodeTextStopsWhereItIsFound)
{
    std::string rows = "chip,resolution,focal,distance\n";
    for (int i = 0; i < 5000; ++i)
        rows += "1/3,1920x1080,4,10\n";
    // A lone second half is appended at the last two bytes. The message names size - 1, the same
    // counting as byte 11 in the whole-text case.
    std::string input = utf16(rows, false, true) + std::string("\x00\xDC", 2);
    const BatchRun r = streamed(input, 1000);
    EXPECT_TRUE(r.summary.stopped);
    // More than 1000 rows written shows that output flows out before the end of the input is
    // reached.
    EXPECT_GT(r.rows.size(), 1000u) << "the rows before the damage are computed";
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0],
              "cams.csv:5002: the file is UTF-16 text, damaged at byte " + std::to_string(input.size() - 1)
                  + ": a character's second half without its first");
}

} // namespace

// A list from a Linux tool comes back with LF, one from Windows with CR LF,
// whatever the file's encoding; the header line decides.
TEST(Batch, TheResultsEndTheirLinesAsTheInputDoes)
{
    // The added fields follow the first reference case, 1/3 chip at 10 m and 5 m.
    const std::string row = "1/3,1920x1080,10,5,9.84,10.00,5.00,28.1,384,green,green,green,green,green";
    const std::string header = "chip,resolution,distance,width,focal,distance,width,angle,density,group,person,face,"
                               "details,plate";
    const struct {
        const char* what;
        std::string input;
        const char* lineEnd;
    } cases[] = {
        {"LF", "chip,resolution,distance,width\n1/3,1920x1080,10,5\n", "\n"},
        {"LF without a last line break", "chip,resolution,distance,width\n1/3,1920x1080,10,5", "\n"},
        {"CR LF", "chip,resolution,distance,width\r\n1/3,1920x1080,10,5\r\n", "\r\n"},
        {"CR LF in the header, LF after it", "chip,resolution,distance,width\r\n1/3,1920x1080,10,5\n", "\r\n"},
        {"CR alone, as old Macs wrote", "chip,resolution,distance,width\r1/3,1920x1080,10,5\r", "\r\n"},
        {"UTF-16 with CR LF", utf16("chip,resolution,distance,width\r\n1/3,1920x1080,10,5\r\n", false, true), "\r\n"},
        {"UTF-16 with LF", utf16("chip,resolution,distance,width\n1/3,1920x1080,10,5\n", true, true), "\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        lens::RunBatch(c.input, out, "cams.csv", [&](const std::string& e) { ADD_FAILURE() << c.what << ": " << e; });
        EXPECT_EQ(out, header + c.lineEnd + row + c.lineEnd) << c.what;
    }
}
