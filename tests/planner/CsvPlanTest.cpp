// Plans to and from camera lists: a plan's list, run through the batch,
// gives the plan's own numbers, and read back gives the plan's cameras to
// the last bit; lists of the batch are read with its messages, the good
// rows taken as one undo step.
#include "PlanSamples.h"
#include "lens/BatchCalculator.h"
#include "lens/Csv.h"
#include "planner/model/PlanCsv.h"
#include "planner/model/PlanDocument.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <charconv>

namespace {

using namespace planner;

// Formats a number as the batch writes it, fixed with the given decimals. Semicolon lists use the
// decimal comma, so 2.5 becomes 2,5.
std::string fixed(double v, int decimals, char separator)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    if (separator == ';')
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// Parses CSV text into records, header included, and fails the test on any record the reader
// flags.
std::vector<std::vector<std::string>> records(const QByteArray& text, char separator)
{
    std::vector<std::vector<std::string>> out;
    csv::Reader reader(std::string_view(text.constData(), std::size_t(text.size())), separator);
    csv::Record record;
    while (reader.Next(record)) {
        EXPECT_EQ(record.error, "");
        out.push_back(record.fields);
    }
    return out;
}

TEST(CsvPlan, TheBatchComputesAnExportedListToThePlansNumbers)
{
    PlanDocument document;
    PlanProject project;
    project.Cameras = plansamples::variedCameras();
    // The plan computes a view for each camera, and the batch must reproduce those same numbers
    // from the exported list.
    document.Reset(project);
    // Both separators are exercised: comma lists with decimal dots, and semicolon lists with
    // decimal commas.
    for (const char separator : {',', ';'}) {
        const QByteArray list = ExportCameraList(document.Project().Cameras, separator);
        std::string out;
        std::vector<std::string> errors;
        const lens::BatchSummary summary = lens::RunBatch(std::string_view(list.constData(), std::size_t(list.size())),
                                                          out, "plan.csv",
                                                          [&](const std::string& e) { errors.push_back(e); });
        // The streamed message is evaluated only when the expectation fails, that is when errors
        // holds an element, so front() runs only on a non-empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(summary.rows, document.Count());
        // Exactly one sample camera has a zoom lens.
        EXPECT_EQ(summary.zooms, 1);
        const auto rows = records(QByteArray::fromStdString(out), separator);
        // One header line, one line per camera, and one more for the zoom's second end.
        ASSERT_EQ(rows.size(), std::size_t(1 + document.Count() + 1));
        const std::vector<std::string>& header = rows[0];
        // Returns the index of the nth column with that name. List and result columns share names
        // such as focal, width, distance and tilt, so nth = 1 picks the result column. nth is
        // decremented only on a match, and a missing name records a failure and falls back to
        // column 0.
        const auto column = [&](const char* name, int nth = 0) {
            for (std::size_t i = 0; i < header.size(); ++i) {
                if (header[i] == name && nth-- == 0)
                    return i;
            }
            ADD_FAILURE() << name;
            return std::size_t(0);
        };
        // The result columns come after the twelve of the list.
        std::size_t line = 1;
        for (int row = 0; row < document.Count(); ++row) {
            const lens::CameraView& view = document.View(row);
            // A zoom camera fills one line per lens end, so line advances with the ends, not with
            // the cameras.
            for (int e = 0; e < view.EndCount; ++e, ++line) {
                const lens::LensEnd& end = view.Ends[e];
                const std::vector<std::string>& r = rows[line];
                EXPECT_EQ(r[column("name")], document.Camera(row).Name.toStdString());
                EXPECT_EQ(r[column("focal", 1)], fixed(end.FocalMm, 2, separator)) << row;
                EXPECT_EQ(r[column("width", 1)], fixed(end.SceneWidthM, 2, separator)) << row;
                EXPECT_EQ(r[column("distance", 1)], fixed(end.DistanceM, 2, separator)) << row;
                EXPECT_EQ(r[column("density")], std::to_string(end.PixelPerMeter)) << row;
                EXPECT_EQ(r[column("vangle")], fixed(end.VerticalAngleDeg, 1, separator)) << row;
                // An end whose recognise range never reaches the ground is written as none.
                EXPECT_EQ(r[column("recognise")],
                          end.Dori[lens::doriRecognise].DistanceM ?
                              fixed(*end.Dori[lens::doriRecognise].DistanceM, 2, separator) :
                              "none")
                    << row;
                // Without a mounting there is no ground, and the tilt cell stays empty.
                if (end.Ground)
                    EXPECT_EQ(r[column("tilt", 1)], fixed(end.Ground->TiltDeg, 1, separator)) << row;
                else
                    EXPECT_EQ(r[column("tilt", 1)], "") << row;
            }
        }
        // ExportResults is that output, with the plan's separator.
        EXPECT_EQ(ExportResults(document.Project().Cameras, separator).toStdString(), out);
    }
}

TEST(CsvPlan, TheProgramsBatchTakesTheExportedFile)
{
    QTemporaryDir dir;
    const std::vector<PlanCamera> cameras = plansamples::variedCameras();
    const QString list = dir.filePath(QStringLiteral("plan.csv"));
    const QString results = dir.filePath(QStringLiteral("results.csv"));
    // The semicolon list is written to disk for the program to read.
    ASSERT_TRUE(WriteCsvFile(list, ExportCameraList(cameras, ';')));
    QProcess batch;
    // Runs the built program in batch mode on that file, writing results to a second file; the
    // program path comes from a build-time macro.
    batch.start(QStringLiteral(FOCIMO_PROGRAM), {QStringLiteral("--batch"), list, QStringLiteral("-o"), results});
    // Waits up to 60 seconds, so a hang fails here instead of blocking the suite.
    ASSERT_TRUE(batch.waitForFinished(60000));
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    QFile file(results);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The program's file must match ExportResults byte for byte.
    EXPECT_EQ(file.readAll(), ExportResults(cameras, ';'));
}

TEST(CsvPlan, AnExportedListReadsBackAsTheSameCameras)
{
    std::vector<PlanCamera> cameras = plansamples::variedCameras();
    // Some on the site plan, one with its zoom set.
    cameras[0].Place = planner::CameraPlace{{12.345678901234567, -0.1}, 225, std::nullopt};
    cameras[2].Place = planner::CameraPlace{{-3, 40.5}, 0, 6.3};
    for (const char separator : {',', ';'}) {
        const CameraListImport read = ImportCameraList(ExportCameraList(cameras, separator),
                                                       QStringLiteral("plan.csv"));
        EXPECT_TRUE(read.Errors.isEmpty()) << read.Errors.join(u'\n').toStdString();
        EXPECT_FALSE(read.Unusable);
        ASSERT_EQ(read.Cameras.size(), cameras.size());
        // Each camera read back is compared with the one exported at the same position.
        for (std::size_t i = 0; i < cameras.size(); ++i)
            EXPECT_TRUE(SameCamera(read.Cameras[i], cameras[i])) << separator << ' ' << cameras[i].Name.toStdString();
    }
}

// The site plan's columns: x, y and azimuth together or none, focal_set
// only with them; a row that gives them wrong is refused by its line.
TEST(CsvPlan, PlacesOnTheSitePlanAreReadFromTheirColumns)
{
    const CameraListImport read = ImportCameraList("name;chip;resolution;distance;focal;x;y;azimuth;focal_set\n"
                                                   "A;1/3;1920x1080;10;4;1,5;-2;90;\n"
                                                   "B;1/3;1920x1080;10;2,8-12;0;0;0;6\n"
                                                   "C;1/3;1920x1080;10;4;;;;\n"
                                                   "D;1/3;1920x1080;10;4;1;2;;\n"
                                                   "E;1/3;1920x1080;10;4;;;;6\n"
                                                   "F;1/3;1920x1080;10;4;1;2;400;\n"
                                                   "G;1/3;1920x1080;10;4;here;2;0;\n",
                                                   QStringLiteral("site.csv"));
    // Only A, B and C are taken.
    ASSERT_EQ(read.Cameras.size(), 3u);
    ASSERT_TRUE(read.Cameras[0].Place);
    EXPECT_EQ(read.Cameras[0].Place->Position, (planner::SitePoint{1.5, -2}));
    EXPECT_EQ(read.Cameras[0].Place->AzimuthDeg, 90);
    EXPECT_FALSE(read.Cameras[0].Place->FocalMm);
    ASSERT_TRUE(read.Cameras[1].Place);
    EXPECT_EQ(read.Cameras[1].Place->FocalMm, 6);
    EXPECT_FALSE(read.Cameras[2].Place) << "not on the site plan";
    // One message per refused row, in row order.
    ASSERT_EQ(read.Errors.size(), 4);
    EXPECT_TRUE(read.Errors[0].startsWith(QStringLiteral("site.csv:5"))) << read.Errors[0].toStdString();
    EXPECT_TRUE(read.Errors[0].endsWith(QStringLiteral("x, y and azimuth place a camera on the site plan: give all "
                                                       "three or none")))
        << read.Errors[0].toStdString();
    EXPECT_TRUE(read.Errors[1].contains(QStringLiteral("focal_set is for a camera placed on the site plan")));
    EXPECT_TRUE(read.Errors[2].contains(QStringLiteral("azimuth: must be from -360 to 360 degrees")));
    EXPECT_TRUE(read.Errors[3].contains(QStringLiteral("x: "))) << read.Errors[3].toStdString();
}

TEST(CsvPlan, ABatchListIsReadWithTheBatchsMessagesAndItsGoodRowsAreOneUndoStep)
{
    // The batch's own example with mountings, a list without names, rows
    // the batch refuses and rows a plan cannot hold.
    const QByteArray list = "Name,chip,sensor_width,resolution,distance,width,focal,height,tilt,Purpose\n"
                            "Gate,1/2.7,,2560x1440,15,5,,4,,plates\n"
                            ",,5.6,1920x1080,30,12,,6,,\n"
                            "Hall,1/3,,1920x1080,,6,4,,,\n" // no distance: the one the lens gives
                            "Zoom,1/3,,1920x1080,,6,2.8-12,,,\n" // no distance, and a zoom
                            "Bad chip,1/9,,1920x1080,10,5,,,,\n"
                            "Both,1/3,,1920x1080,10,5,4,,,\n"
                            "Far,1/3,,1920x1080,,100,200,,,\n" // 4065 m away
                            ",1/3,,1920x1080,12,,8,3,-10,\n";
    // The plan already holds Camera 1; passing its names makes the unnamed imported rows take the
    // next free names, Camera 2 and Camera 3.
    PlanDocument document;
    ASSERT_TRUE(document.AddCamera());
    const CameraListImport read = ImportCameraList(list, QStringLiteral("site.csv"), document.Names());
    EXPECT_EQ(read.Rows, 8);
    EXPECT_EQ(read.ErrorCount, 4);
    const QStringList expected = {
        "site.csv:5: a camera plan keeps a distance for each camera, and a zoom lens gives one at each end: give the "
        "distance",
        "site.csv:6: column 2 (chip): unknown chip size \"1/9\"",
        "site.csv:7: a row fills two of the columns distance, width and focal; this one fills 3",
        "site.csv:8: the distance must be from 1 to 999 m",
    };
    EXPECT_EQ(read.Errors, expected);
    ASSERT_EQ(read.Cameras.size(), 4u);
    EXPECT_EQ(read.Cameras[0].Name, "Gate");
    EXPECT_EQ(read.Cameras[0].Purpose, "plates");
    // Gate keeps the scene width it was given.
    EXPECT_EQ(*read.Cameras[0].Spec.SceneWidthM, 5.0);
    EXPECT_EQ(read.Cameras[1].Name, "Camera 2"); // after the plan's "Camera 1"
    EXPECT_EQ(*read.Cameras[1].Spec.Sensor.WidthMm, 5.6);
    EXPECT_EQ(read.Cameras[2].Name, "Hall");
    // Hall gets the distance its lens gives for its width, 4 mm x 6 m / 4.92 mm = 4.88 m, and
    // drops the width, since the plan keeps a distance for each camera.
    EXPECT_NEAR(*read.Cameras[2].Spec.DistanceM, 4 * 6 / (14.76 / 3), 1e-12);
    EXPECT_FALSE(read.Cameras[2].Spec.SceneWidthM);
    EXPECT_EQ(read.Cameras[3].Name, "Camera 3");
    // The last row's tilt of -10 carries into the mounting.
    EXPECT_EQ(*read.Cameras[3].Spec.Mounting->TiltDeg, -10.0);

    // The cameras are inserted at the end as one command named after the file.
    ASSERT_TRUE(document.InsertCameras(document.Count(), read.Cameras, QStringLiteral("Import site.csv")));
    EXPECT_EQ(document.Count(), 5);
    // There are two commands, the added camera and the whole import, so one undo removes all four
    // imported cameras.
    EXPECT_EQ(document.UndoStack()->count(), 2);
    EXPECT_EQ(document.UndoStack()->undoText(), "Import site.csv");
    document.UndoStack()->undo();
    EXPECT_EQ(document.Count(), 1);

    // No usable header: nothing is read, and the reason is told.
    const CameraListImport none = ImportCameraList("Kamera;Sensor\n1;2\n", QStringLiteral("x.csv"));
    EXPECT_TRUE(none.Unusable);
    EXPECT_TRUE(none.Cameras.empty());
    ASSERT_EQ(none.Errors.size(), 1);
    EXPECT_TRUE(none.Errors[0].startsWith("x.csv:1: the header names none of the columns"))
        << none.Errors[0].toStdString();
}

TEST(CsvPlan, ManyBadRowsAreCountedAndTheFirstHundredListed)
{
    QByteArray list = "chip,resolution,distance,width\n";
    for (int i = 0; i < 250; ++i)
        list += "1/9,1920x1080,10,5\n";
    list += "1/3,1920x1080,10,5\n";
    const CameraListImport read = ImportCameraList(list, QStringLiteral("many.csv"));
    // ErrorCount counts every refused row while Errors lists at most MaxListedErrors of them; the
    // good row after them is still taken.
    EXPECT_EQ(read.ErrorCount, 250);
    EXPECT_EQ(read.Errors.size(), MaxListedErrors);
    EXPECT_EQ(read.Cameras.size(), 1u);
}

TEST(CsvPlan, ResultsTheBatchRefusesAreNamedByCamera)
{
    // 3.6 mm at 100 m shows a scene wider than the calculator's 100 m; the
    // camera before it has a name of two lines.
    std::vector<PlanCamera> cameras = plansamples::variedCameras();
    cameras[3].Spec.DistanceM = 100;
    cameras[2].Name = QStringLiteral("Two\nlines");
    QStringList errors;
    // Refused cameras are reported through the optional list and left out of the output.
    const QByteArray results = ExportResults(cameras, ',', &errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].toStdString(),
              "T\u00fcr 1: the width this focal length gives, 160.01 m, is outside the window's "
              "1 to 100 m");
    // The two-line name still parses as a single record: header, five accepted cameras and the
    // zoom's second end.
    EXPECT_EQ(records(results, ',').size(), 1u + 5 + 1);
}

TEST(CsvPlan, FilesAreReadWithinALimitAndWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QString error;
    // Writes the six sample cameras and reads them back.
    ASSERT_TRUE(WriteCsvFile(path, ExportCameraList(plansamples::variedCameras()), &error)) << error.toStdString();
    CameraListImport read;
    ASSERT_TRUE(ReadCameraListFile(path, read, {}, &error));
    EXPECT_EQ(read.Cameras.size(), 6u);
    // A folder path is refused by its kind, with its own message.
    EXPECT_FALSE(ReadCameraListFile(dir.path(), read, {}, &error));
    EXPECT_EQ(error, dir.path() + " is a folder, not a file");
    // A device is refused by its kind rather than read; /dev/zero would never reach an end.
    EXPECT_FALSE(ReadCameraListFile(QStringLiteral("/dev/zero"), read, {}, &error));
    EXPECT_EQ(error, "/dev/zero is a device, not a file");
    // Saving over a folder fails, and the message starts with the path.
    EXPECT_FALSE(WriteCsvFile(dir.path(), "x", &error));
    EXPECT_TRUE(error.startsWith(dir.path() + " could not be saved: ")) << error.toStdString();
}

} // namespace
