// One camera's table and JSON against the camera geometry.
#include "lens/CameraReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace lens;

// The README's worked example: a 2.8-12 mm zoom on a 1/2.7" camera at
// 2560x1440, 4 m up, 15 m from a gate.
CameraSpec gateCamera()
{
    CameraSpec spec;
    // Only the chip is given, so the sensor line prints both its name and the size derived from
    // it; a later test sets WidthMm instead and gets no chip.
    spec.Sensor.Chip = ccs1_2_7;
    spec.Pixels = {2560, 1440};
    spec.Lens = LensSpec{2.8, 12};
    spec.DistanceM = 15;
    // The empty third field is the tilt. Left empty, the camera is aimed at the object: the table
    // says so and the JSON writes tilt_deg as null. The drop of 4 - 1.7 = 2.3 m is what turns
    // slant ranges into ground distances below.
    spec.Mounting = MountingSpec{4, DefaultObjectHeightM, {}};
    return spec;
}

// The 12 mm column follows the same path: the scene is 15.1753 x 5.4667 / 12 = 6.91 m wide, which
// gives 2560 / 6.91 = 370 pix/m. Its upper edge, 8.7 - 7.3 = 1.4 degrees down, meets the ground at
// 4 / tan 1.4 = 161.8 m. At 2.8 mm the upper edge, 8.7 - 28.8, points above the horizontal, so the
// far edge is written as horizon.
TEST(CameraReport, TheTableOfTheGateCamera)
{
    // The focal lengths needed for each density depend only on the slant distance, not the lens,
    // hence the same figure in both columns: 15.1753 x 5.4667 x 25 / 2560 = 0.81 mm to detect, and
    // ten times that, 8.10 mm, for 250 pix/m.
    const CameraSpec spec = gateCamera();
    // Evaluate computes both lens ends once; CameraTable reads the header lines from the spec and
    // the numeric columns from the view, so both arguments come from the same spec.
    const CameraView view = Evaluate(spec);
    // Stops the test if evaluation failed, so the long comparison never runs against an error
    // view.
    ASSERT_TRUE(view.Ok());
    // Worked by hand: w = 14.76 / 2.7 = 5.4667 mm, h = w 1440 / 2560 =
    // 3.075 mm, S = sqrt(15^2 + 2.3^2) = 15.1753 m; at 2.8 mm the scene is
    // 15.1753 5.4667 / 2.8 = 29.63 m wide, 2560 / 29.63 = 86 pix/m; tilt
    // atan(2.3 / 15) = 8.7, the lower edge 8.7 + 28.8 degrees down meets the
    // ground at 4 / tan 37.5 = 5.21 m; detect up to
    // sqrt((2.8 2560 / (5.4667 25))^2 - 2.3^2) = 52.40 m.
    EXPECT_EQ(CameraTable(spec, view),
              "Sensor      1/2.7\" chip, 5.47 x 3.07 mm\n"
              "Resolution  2560x1440 pixels\n"
              "Lens        2.8-12 mm zoom\n"
              "Distance    15 m from the mast\n"
              "Mounting    camera 4 m high, object 1.7 m high, aimed at the object\n"
              "\n"
              "                                      2.8 mm     12 mm\n"
              "Focal length                    mm      2.80     12.00\n"
              "Distance                         m     15.00     15.00\n"
              "Slant distance                   m     15.18     15.18\n"
              "Scene width                      m     29.63      6.91\n"
              "Scene height                     m     16.67      3.89\n"
              "Horizontal angle                 \u00B0      88.6      25.7\n"
              "Vertical angle                   \u00B0      57.5      14.6\n"
              "Pixel density                pix/m        86       370\n"
              "Group of people                        green     green\n"
              "Detect single person                   green     green\n"
              "Recognize a face                         red     green\n"
              "High details                             red     green\n"
              "Read a licence plate                     red     green\n"
              "Tilt                             \u00B0       8.7       8.7\n"
              "Object in the picture                    yes       yes\n"
              "Blind zone up to                 m      5.21     13.93\n"
              "Far edge                         m   horizon    161.80\n"
              "Detect (25 pix/m) up to          m     52.40    224.77\n"
              "Observe (62.5 pix/m) up to       m     20.85     89.88\n"
              "Recognise (125 pix/m) up to      m     10.23     44.90\n"
              "Identify (250 pix/m) up to       m      4.71     22.36\n"
              "Focal length to detect          mm      0.81      0.81\n"
              "Focal length to observe         mm      2.03      2.03\n"
              "Focal length to recognise       mm      4.05      4.05\n"
              "Focal length to identify        mm      8.10      8.10\n");
}

TEST(CameraReport, TheRequiredFocalLengthOfADatasheetSensorWithoutMounting)
{
    // With a datasheet sensor, no lens and a scene width, the table has a single column headed
    // required instead of two lens ends.
    CameraSpec spec;
    spec.Sensor.WidthMm = 5.6;
    spec.Sensor.HeightMm = 3.1;
    spec.Pixels = {1920, 1080};
    spec.SceneWidthM = 5;
    spec.DistanceM = 10;
    const CameraView view = Evaluate(spec);
    ASSERT_TRUE(view.Ok());
    const std::string table = CameraTable(spec, view);
    // Cuts the table after the first blank line, the + 2 keeping both newlines, so only the header
    // block is compared.
    EXPECT_EQ(table.substr(0, table.find("\n\n") + 2),
              "Sensor      5.60 x 3.10 mm\n"
              "Resolution  1920x1080 pixels\n"
              "Lens        the focal length for a scene 5 m wide\n"
              "Distance    10 m\n\n");
    // The focal length is derived from the scene: 10 m x 5.6 mm / 5 m = 11.20 mm.
    EXPECT_NE(table.find("required\nFocal length                    mm     11.20\n"), std::string::npos) << table;
    EXPECT_EQ(table.find("Tilt"), std::string::npos) << "no mounting, no ground";
    EXPECT_EQ(table.find("Slant"), std::string::npos);
    // Without a mounting there is no drop to subtract, so the range is the slant itself: 11.2 x
    // 1920 / (5.6 x 250) = 15.36 m.
    EXPECT_NE(table.find("Identify (250 pix/m) up to       m     15.36\n"), std::string::npos) << table;
}

TEST(CameraReport, TheTableSaysHorizonAndNoneInWords)
{
    CameraSpec spec = gateCamera();
    // A negative tilt means upward; the mounting line reports -30 as tilted 30 degrees up, not as
    // aimed.
    spec.Mounting = MountingSpec{12, 1.7, -30}; // looking up from 12 m
    const CameraView view = Evaluate(spec);
    ASSERT_TRUE(view.Ok());
    // At 12 mm the identify slant is 12 x 2560 / (5.4667 x 250) = 22.48 m, longer than the 12 -
    // 1.7 = 10.3 m drop, which leaves sqrt(22.48^2 - 10.3^2) = 19.98 m on the ground.
    const std::string table = CameraTable(spec, view);
    EXPECT_NE(table.find("camera 12 m high, object 1.7 m high, tilted 30\u00B0 up"), std::string::npos) << table;
    // The lower edges, -30 + 28.8 degrees at 2.8 mm and -30 + 7.3 at 12 mm, both stay above the
    // horizontal, so neither end meets the ground and both cells say horizon.
    EXPECT_NE(table.find("Blind zone up to                 m   horizon   horizon\n"), std::string::npos) << table;
    // 5.24 m of slant at 2.8 mm never comes within the 10.3 m below.
    EXPECT_NE(table.find("Identify (250 pix/m) up to       m      none     19.98\n"), std::string::npos) << table;
}

TEST(CameraReport, TheJsonHoldsEveryNumberAtFullPrecision)
{
    const CameraSpec spec = gateCamera();
    const CameraView view = Evaluate(spec);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(CameraJson(spec, view)), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root["sensor"]["chip"].toString(), "1/2.7\"");
    // Doubles are compared with exact equality, so the JSON has to write each value so that it
    // parses back to the same bits; the table's two-decimal rounding would fail here.
    EXPECT_EQ(root["sensor"]["width_mm"].toDouble(), view.SensorWidthMm);
    EXPECT_EQ(root["sensor"]["height_mm"].toDouble(), view.SensorHeightMm);
    EXPECT_EQ(root["resolution"]["width"].toInt(), 2560);
    EXPECT_EQ(root["resolution"]["height"].toInt(), 1440);
    EXPECT_EQ(root["lens"]["min_mm"].toDouble(), 2.8);
    EXPECT_EQ(root["lens"]["max_mm"].toDouble(), 12);
    EXPECT_EQ(root["distance_m"].toDouble(), 15);
    // Null because the spec gives a lens, not a scene width.
    EXPECT_TRUE(root["scene_width_m"].isNull());
    EXPECT_EQ(root["mounting"]["height_m"].toDouble(), 4);
    EXPECT_EQ(root["mounting"]["object_height_m"].toDouble(), 1.7);
    EXPECT_TRUE(root["mounting"]["tilt_deg"].isNull()) << "aimed";
    const QJsonArray ends = root["ends"].toArray();
    ASSERT_EQ(ends.size(), 2);
    for (int e = 0; e < 2; ++e) {
        // Each JSON end is checked against the view's end at the same index, wide end first.
        const LensEnd& want = view.Ends[e];
        const QJsonObject end = ends[e].toObject();
        EXPECT_EQ(end["focal_mm"].toDouble(), want.FocalMm);
        EXPECT_EQ(end["distance_m"].toDouble(), want.DistanceM);
        EXPECT_EQ(end["slant_m"].toDouble(), want.SlantM);
        EXPECT_EQ(end["scene_width_m"].toDouble(), want.SceneWidthM);
        EXPECT_EQ(end["scene_height_m"].toDouble(), want.SceneHeightM);
        EXPECT_EQ(end["horizontal_angle_deg"].toDouble(), want.HorizontalAngleDeg);
        EXPECT_EQ(end["vertical_angle_deg"].toDouble(), want.VerticalAngleDeg);
        EXPECT_EQ(end["density_px_per_m"].toInt(), want.PixelPerMeter);
        // The face rating follows the densities, red at 86 pix/m and green at 370 pix/m, as in the
        // table.
        EXPECT_EQ(end["ratings"]["face"].toString(), e == 0 ? "red" : "green");
        EXPECT_EQ(end["ground"]["tilt_deg"].toDouble(), want.Ground->TiltDeg);
        EXPECT_EQ(end["ground"]["lower_edge_deg"].toDouble(), want.Ground->LowerEdgeDeg);
        EXPECT_EQ(end["ground"]["upper_edge_deg"].toDouble(), want.Ground->UpperEdgeDeg);
        EXPECT_EQ(end["ground"]["object_in_view"].toBool(false), true);
        // BlindM is dereferenced without a check because both ends of the gate camera meet the
        // ground.
        EXPECT_EQ(end["ground"]["blind_m"].toDouble(), *want.Ground->BlindM);
        // FarM is empty where the upper edge points above the horizontal, and the JSON writes that
        // as null.
        if (want.Ground->FarM)
            EXPECT_EQ(end["ground"]["far_m"].toDouble(), *want.Ground->FarM);
        else
            EXPECT_TRUE(end["ground"]["far_m"].isNull()) << "horizon";
        for (int l = 0; l < DoriLevelCount; ++l) {
            // The level's key is built from the name's data and size, so the name needs no
            // terminating null.
            const QJsonObject level = end["dori"][QString::fromUtf8(DoriNames[l].data(), DoriNames[l].size())]
                                          .toObject();
            EXPECT_EQ(level["px_per_m"].toDouble(), DoriPixelsPerMeter[l]);
            EXPECT_EQ(level["slant_m"].toDouble(), want.Dori[l].SlantM);
            // Every level reaches the ground for this camera, so each distance is present.
            EXPECT_EQ(level["distance_m"].toDouble(), *want.Dori[l].DistanceM);
            EXPECT_EQ(level["focal_mm"].toDouble(), want.Dori[l].FocalMm);
        }
    }
    // Pins the cases the loop leaves to the data: the 12 mm end has a far edge, while the 2.8 mm
    // end looks past the horizon.
    EXPECT_TRUE(ends[1]["ground"]["far_m"].isDouble());
    EXPECT_TRUE(ends[0]["ground"]["far_m"].isNull());

    // Without a mounting the ground is null; a datasheet's sensor has no chip.
    CameraSpec flat = gateCamera();
    // Dropping the mounting removes the ground. Setting WidthMm while Chip stays set makes the
    // JSON report a datasheet sensor with a null chip.
    flat.Mounting.reset();
    flat.Sensor.WidthMm = 5.6;
    const QJsonObject plain = QJsonDocument::fromJson(QByteArray::fromStdString(CameraJson(flat, Evaluate(flat))))
                                  .object();
    EXPECT_TRUE(plain["mounting"].isNull());
    EXPECT_TRUE(plain["sensor"]["chip"].isNull());
    EXPECT_TRUE(plain["ends"][0]["ground"].isNull());
    // With no ground the detect distance is the slant itself.
    EXPECT_EQ(plain["ends"][0]["dori"]["detect"]["distance_m"].toDouble(),
              plain["ends"][0]["dori"]["detect"]["slant_m"].toDouble());
}

} // namespace
