// What a placed camera sees of a person on the plan, by hand-computed
// cases of each definition, and the zones' shares, against the definition
// sampled point by point.
#include "planner/site/SiteCoverage.h"
#include "planner/site/ProjectSite.h"
#include "planner/site/SiteCamera.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using planner::SiteCamera;
using planner::SitePoint;
using planner::SiteWall;

constexpr double Pi = 3.14159265358979323846;

// 4.8 x 3.6 mm behind 4.8 mm: half the width across at the distance, 1920
// pixels across, so 1920 / |v| px/m. Hung nowhere: at head height, level.
SiteCamera levelCamera(double azimuth = 0)
{
    SiteCamera c;
    c.AzimuthDeg = azimuth;
    c.SensorWidthMm = 4.8;
    c.SensorHeightMm = 3.6;
    c.FocalMm = 4.8;
    c.HorizontalPixels = 1920;
    return c;
}

// The same hung at 5 m and tilted 30 degrees: the lower edge 50.56 and the
// upper 9.44 degrees below the horizontal, so a head (3.3 m below) is in
// view from 3.3 / tan 50.56 = 2.715 m to 3.3 / tan 9.44 = 19.83 m.
SiteCamera hungCamera()
{
    SiteCamera c = levelCamera();
    c.MountHeightM = 5;
    c.TiltDeg = 30;
    return c;
}

TEST(SiteCameraTest, APersonIsInViewAsTheDefinitionsSay)
{
    const double lower = 3.3 / std::tan((30 + std::atan(0.375) * 180 / Pi) * Pi / 180);
    const double upper = 3.3 / std::tan((30 - std::atan(0.375) * 180 / Pi) * Pi / 180);
    EXPECT_NEAR(lower, 2.715, 0.001);
    EXPECT_NEAR(upper, 19.83, 0.01);
    const struct {
        const char* what;
        SiteCamera camera;
        SitePoint at;
        bool inView;
        int level;
    } cases[] = {
        {"on the axis, 192 px/m", levelCamera(), {0, 10}, true, lens::doriRecognise},
        {"just inside the right edge", levelCamera(), {4.9, 10}, true, lens::doriRecognise},
        {"just outside the right edge", levelCamera(), {5.1, 10}, false, -1},
        {"just inside the left edge", levelCamera(), {-4.9, 10}, true, lens::doriRecognise},
        {"behind", levelCamera(), {0, -10}, false, -1},
        {"close: 384 px/m", levelCamera(), {0, 5}, true, lens::doriIdentify},
        {"far: 19.2 px/m", levelCamera(), {0, 100}, true, -1},
        {"azimuth 90 looks east", levelCamera(90), {10, 0}, true, lens::doriRecognise},
        {"azimuth 90 does not look north", levelCamera(90), {0, 10}, false, -1},
        {"azimuth 225 looks south-west", levelCamera(225), {-7.07, -7.07}, true, lens::doriRecognise},
        {"azimuth 225, south-east is out", levelCamera(225), {7.07, -7.07}, false, -1},
        {"below the hung camera: blind", hungCamera(), {0, lower - 0.05}, false, -1},
        {"just beyond the blind zone", hungCamera(), {0, lower + 0.05}, true, lens::doriIdentify},
        {"just before the upper edge: 95.7 px/m", hungCamera(), {0, upper - 0.05}, true, lens::doriObserve},
        {"beyond the upper edge", hungCamera(), {0, upper + 0.05}, false, -1},
    };
    for (const auto& c : cases) {
        const planner::PersonSight sight = planner::LookAt(c.camera, c.at);
        EXPECT_EQ(sight.InView, c.inView) << c.what;
        EXPECT_EQ(sight.Level, c.level) << c.what;
    }
    // The density is that of the slant distance to the head.
    EXPECT_NEAR(planner::LookAt(hungCamera(), {0, 10}).PixelsPerMeter, 1920 / std::hypot(10.0, 3.3), 1e-9);
}

TEST(SiteCameraTest, AWallAcrossTheLineOfSightHides)
{
    const SiteCamera c = levelCamera();
    const std::vector<SiteWall> walls{{{-1, 5}, {1, 5}}};
    EXPECT_TRUE(planner::Hidden(c, {0, 10}, walls));
    EXPECT_FALSE(planner::Hidden(c, {3, 10}, walls)) << "the sight line passes the wall's end at x = 1.5";
    EXPECT_FALSE(planner::Hidden(c, {0, 4}, walls)) << "in front of the wall";
    EXPECT_EQ(planner::BestLevelAt({c}, walls, {0, 10}), -1);
    EXPECT_EQ(planner::BestLevelAt({c, levelCamera(180)}, walls, {0, -4}), lens::doriIdentify);
}

TEST(SiteCameraTest, ARowOfTheTableGivesTheCameraItIsSetTo)
{
    lens::CameraSpec zoom;
    zoom.Sensor.WidthMm = 5.6; // a datasheet's sensor
    zoom.Sensor.HeightMm = 3.1;
    zoom.Pixels = {2560, 1440};
    zoom.Lens = lens::LensSpec{12, 2.8};
    zoom.DistanceM = 10;
    zoom.Mounting = lens::MountingSpec{5, 1.7, std::nullopt};
    planner::CameraPlace place{{3, 4}, 45, std::nullopt};

    const struct {
        std::optional<double> set;
        double focal;
    } focals[] = {{std::nullopt, 2.8}, {6.0, 6.0}, {20.0, 12.0}, {1.0, 2.8}, {NAN, 2.8}};
    for (const auto& f : focals) {
        place.FocalMm = f.set;
        const auto camera = planner::MakeSiteCamera(zoom, place);
        ASSERT_TRUE(camera);
        EXPECT_DOUBLE_EQ(camera->FocalMm, f.focal);
        EXPECT_DOUBLE_EQ(camera->SensorWidthMm, 5.6);
        EXPECT_DOUBLE_EQ(camera->SensorHeightMm, 3.1);
        EXPECT_EQ(camera->HorizontalPixels, 2560);
        EXPECT_NEAR(camera->TiltDeg, std::atan2(3.3, 10) * 180 / Pi, 1e-9) << "aimed at its object";
        EXPECT_EQ(camera->Position, (SitePoint{3, 4}));
    }

    // Given by scene width: the focal length its row computes; hung nowhere.
    lens::CameraSpec byWidth;
    byWidth.Sensor.WidthMm = 4.8;
    byWidth.Pixels = {1920, 1080};
    byWidth.DistanceM = 10;
    byWidth.SceneWidthM = 5;
    const auto level = planner::MakeSiteCamera(byWidth, {});
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->FocalMm, 9.6, 1e-9);
    EXPECT_EQ(level->MountHeightM, level->ObjectHeightM);
    EXPECT_EQ(level->TiltDeg, 0);

    QString why;
    EXPECT_FALSE(planner::MakeSiteCamera(lens::CameraSpec{}, {}, &why));
    EXPECT_FALSE(why.isEmpty());
}

planner::SiteZone zone(std::vector<SitePoint> polygon, lens::TDoriLevel level = lens::doriDetect)
{
    return {QStringLiteral("zone"), level, std::move(polygon)};
}

std::vector<SitePoint> square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(SiteCoverageTest, ZonesGetTheSharesThatCanBeWorkedOutByHand)
{
    // Half the width across (45 degrees each side), and so many pixels that
    // every level reaches 40 m.
    SiteCamera wide = levelCamera();
    wide.SensorWidthMm = 9.6;
    wide.SensorHeightMm = 9.6;
    wide.HorizontalPixels = 20000;
    planner::SiteCoverage coverage;
    coverage.SetCameras({wide});

    const auto inFront = coverage.Zone(zone(square(-1, 9, 1, 11), lens::doriIdentify));
    EXPECT_NEAR(inFront.AreaM2, 4, 1e-9);
    for (double percent : inFront.Percent)
        EXPECT_NEAR(percent, 100, 1e-6);
    EXPECT_TRUE(inFront.Met);

    const auto behind = coverage.Zone(zone(square(-1, -11, 1, -9)));
    EXPECT_EQ(behind.Percent[lens::doriDetect], 0);
    EXPECT_FALSE(behind.Met);

    // Across the edge x = y: a triangle of a quarter of the square is out.
    const auto acrossTheEdge = coverage.Zone(zone(square(8, 9, 10, 11)));
    EXPECT_NEAR(acrossTheEdge.Percent[lens::doriDetect], 87.5, 0.01);

    // A wall from (0, 5) to (5, 5) throws its shadow over 0 <= x <= y
    // behind it: half of the first square.
    coverage.SetWalls({{{0, 5}, {5, 5}}});
    const auto shaded = coverage.Zone(zone(square(-1, 9, 1, 11), lens::doriIdentify));
    EXPECT_NEAR(shaded.Percent[lens::doriIdentify], 50, 0.01);
    EXPECT_FALSE(shaded.Met);

    // Under a hung camera: the blind zone reaches 2.7 m, as wide as the
    // picture there.
    const auto blind = planner::BlindZone(hungCamera());
    ASSERT_EQ(blind.size(), 3u);
    EXPECT_NEAR(blind[1].Y, 2.7149, 0.0001);
    // The picture's width there: the sight line 20.56 degrees off the axis.
    EXPECT_NEAR(blind[2].X - blind[1].X, 2 * 0.5 * std::hypot(2.7149, 3.3) * std::cos(std::atan(0.375)), 0.001);
    EXPECT_TRUE(planner::BlindZone(levelCamera()).empty()) << "a level camera sees to its feet";
    planner::SiteCoverage hung;
    hung.SetCameras({hungCamera()});
    EXPECT_EQ(hung.Zone(zone(square(-1, -1, 1, 1))).Percent[lens::doriDetect], 0);
    EXPECT_EQ(hung.CameraSees(0, lens::doriDetect).size(), 1u);
}

// The density at a level ends on a circle: the zone's share comes within a
// hair of the exact one, from the circle's polygon.
TEST(SiteCoverageTest, TheCircleOfALevelIsKeptToTheMillimetre)
{
    SiteCamera wide = levelCamera();
    wide.SensorWidthMm = 9.6;
    wide.SensorHeightMm = 9.6; // 45 degrees each side
    planner::SiteCoverage coverage;
    coverage.SetCameras({wide});
    // Identify reaches 1920 * 4.8 / 9.6 / 250 = 3.84 m: a quarter circle.
    const double r = 3.84;
    const auto all = coverage.Zone(zone(square(-10, 0, 10, 10)));
    EXPECT_NEAR(all.Percent[lens::doriIdentify] * 200 / 100, Pi * r * r / 4, 0.003);
}

// Many cameras and walls at random: the shares against the definition
// sampled at the centres of a fine grid.
TEST(SiteCoverageTest, SharesAgreeWithTheDefinitionPointByPoint)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, 40);
    std::uniform_real_distribution<double> turn(0, 360);
    std::vector<SiteCamera> cameras;
    std::vector<std::optional<SiteCamera>> placed;
    for (int i = 0; i < 8; ++i) {
        SiteCamera c = i % 2 ? levelCamera(turn(random)) : hungCamera();
        c.AzimuthDeg = turn(random);
        c.Position = {place(random), place(random)};
        cameras.push_back(c);
        placed.push_back(c);
    }
    std::vector<SiteWall> walls;
    for (int i = 0; i < 12; ++i)
        walls.push_back({{place(random), place(random)}, {place(random), place(random)}});
    planner::SiteCoverage coverage;
    coverage.SetCameras(placed);
    coverage.SetWalls(walls);
    const auto site = zone(square(0, 0, 40, 40));
    const auto shares = coverage.Zone(site);

    constexpr int Steps = 400;
    std::array<int, lens::DoriLevelCount> reached{};
    for (int i = 0; i < Steps; ++i) {
        for (int j = 0; j < Steps; ++j) {
            const int best = planner::BestLevelAt(cameras, walls, {(i + 0.5) * 40 / Steps, (j + 0.5) * 40 / Steps});
            for (int level = 0; level <= best; ++level)
                ++reached[std::size_t(level)];
        }
    }
    for (int level = 0; level < lens::DoriLevelCount; ++level) {
        const double sampled = 100.0 * reached[std::size_t(level)] / (Steps * Steps);
        EXPECT_NEAR(shares.Percent[std::size_t(level)], sampled, 0.5) << lens::DoriNames[level];
    }
    EXPECT_GT(shares.Percent[lens::doriDetect], 5) << "a scene where something is seen";
}

// The kept shares follow every change: a camera turned away, one taken off
// the plan, a wall put up; a zone the change does not reach keeps its own.
TEST(SiteCoverageTest, KeptSharesFollowEachChange)
{
    planner::SiteCoverage coverage;
    SiteCamera north = levelCamera(0);
    SiteCamera south = levelCamera(180);
    coverage.SetCameras({north, south});
    coverage.SetZones({zone(square(-1, -11, 1, 11)), zone(square(200, 200, 201, 201))});
    const double both = coverage.Shares(0).Percent[lens::doriDetect];
    // Half as wide as far: all but two triangles of 2 m^2 beside the mast.
    EXPECT_NEAR(both, 100 * 40 / 44.0, 0.01);
    south.AzimuthDeg = 0;
    coverage.SetCamera(1, south);
    EXPECT_NEAR(coverage.Shares(0).Percent[lens::doriDetect], both / 2, 0.01);
    coverage.SetCamera(1, std::nullopt);
    EXPECT_NEAR(coverage.Shares(0).Percent[lens::doriDetect], both / 2, 1e-9);
    coverage.SetWalls({{{-5, 0.5}, {5, 0.5}}});
    EXPECT_NEAR(coverage.Shares(0).Percent[lens::doriDetect], 100 * 0.125 / 44, 1e-6) << "what lies before the wall";
    EXPECT_NEAR(planner::SiteCoverage::Area(coverage.Shortfall(0)), 44 - 0.125, 1e-6)
        << "the zone's parts short of its level, with a hole where it is reached";
    EXPECT_EQ(coverage.Shares(1).AreaM2, 1);
    EXPECT_EQ(coverage.Shares(1).Percent[lens::doriDetect], 0);
    EXPECT_EQ(coverage.Shares(2).AreaM2, 0) << "no such zone";
}

TEST(SiteCoverageTest, ZonesWithoutAreaOrWithBadNumbersGiveNothing)
{
    planner::SiteCoverage coverage;
    coverage.SetCameras({levelCamera()});
    EXPECT_EQ(coverage.Zone(zone({})).AreaM2, 0);
    EXPECT_EQ(coverage.Zone(zone({{0, 0}, {1, 1}, {2, 2}})).AreaM2, 0);
    EXPECT_EQ(coverage.Zone(zone({{0, 0}, {NAN, 1}, {2, 0}})).AreaM2, 0);
    EXPECT_FALSE(coverage.Zone(zone({})).Met);
}

// A project's coverage as `focimo --coverage` prints it: only placed
// cameras count, each with the focal length it is set to.
TEST(SiteCoverageTest, AProjectsZonesAreMeasuredWithItsPlacedCameras)
{
    planner::PlanProject project;
    planner::PlanCamera door = planner::NewCamera(QStringLiteral("Door"));
    door.Spec.Sensor = {ccsNONE, 4.8, 3.6};
    door.Spec.Lens = lens::LensSpec{4.8, 4.8};
    door.Spec.DistanceM = 5;
    door.Spec.SceneWidthM.reset();
    door.Spec.Mounting.reset();
    door.Place = planner::CameraPlace{{0, 0}, 0, std::nullopt};
    planner::PlanCamera unplaced = door;
    unplaced.Name = QStringLiteral("Spare");
    unplaced.Place.reset();
    project.Cameras = {door, unplaced};
    // Identify reaches 7.68 m, recognise 15.36 m: the near square is
    // identified all over, the far one only recognised.
    project.Site.Zones = {{QStringLiteral("Near"), lens::doriIdentify, square(-0.5, 2, 0.5, 3)},
                          {QStringLiteral("Far"), lens::doriIdentify, square(-0.5, 9, 0.5, 10)}};
    const auto zones = planner::ProjectCoverage(project);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_TRUE(zones[0].Coverage.Met);
    EXPECT_FALSE(zones[1].Coverage.Met);
    EXPECT_FALSE(planner::AllZonesMet(zones));
    EXPECT_TRUE(planner::SiteCamerasOf(project)[0]);
    EXPECT_FALSE(planner::SiteCamerasOf(project)[1]);

    const QJsonObject json = QJsonDocument::fromJson(planner::CoverageJson(zones)).object();
    const QJsonObject far = json.value(QStringLiteral("zones")).toArray().at(1).toObject();
    EXPECT_EQ(far.value(QStringLiteral("name")).toString(), QStringLiteral("Far"));
    EXPECT_EQ(far.value(QStringLiteral("level")).toString(), QStringLiteral("identify"));
    EXPECT_EQ(far.value(QStringLiteral("area_m2")).toDouble(), 1);
    const QJsonObject percent = far.value(QStringLiteral("percent")).toObject();
    EXPECT_EQ(percent.value(QStringLiteral("recognise")).toDouble(), 100);
    EXPECT_EQ(percent.value(QStringLiteral("identify")).toDouble(), 0);
    EXPECT_EQ(planner::CoverageText(zones).count(QStringLiteral("falls short")), 1);
}

} // namespace
