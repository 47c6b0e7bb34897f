// The site plan's members of a project file: what is written reads back the
// same, and every bad value is refused by its path before anything is kept.
#include "planner/site/SitePlanFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using planner::SitePlan;

// QJsonDocument only takes an array or object at the top, so the text is wrapped in brackets and
// its first element returned; that lets bare values and objects parse alike.
QJsonValue parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text.toStdString();
    return document.array().at(0);
}

SitePlan samplePlan()
{
    SitePlan plan;
    plan.Background = planner::SiteBackground{
        QStringLiteral("drawings/ground floor.pdf"), {}, 2, {-3.5, 12.25}, 90, 0.4};
    // 1000 drawing units between the two points are 25.5 m, so a unit is 0.0255 m.
    plan.Scale = planner::SiteScale{{10, 20}, {1010, 20}, 25.5};
    // 0.1 + 0.2 is not exactly 0.3 as a double, so equality after the round trip shows the number
    // is written with every digit it needs.
    plan.Walls = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 0.1 + 0.2}}};
    // A name with quotes and a non-ASCII dash tests escaping; the yard's corners at 100000 m stay
    // within the 1000000 limit.
    plan.Zones = {{QStringLiteral("Gate \"A\" – Tor"), lens::doriIdentify, {{0, 0}, {4, 0}, {4, 3}}},
                  {QStringLiteral("Yard"), lens::doriDetect, {{-1e5, -1e5}, {1e5, -1e5}, {1e5, 1e5}, {-1e5, 1e5}}}};
    // An unknown member, expected to come back unchanged since the plans are compared whole.
    plan.Extra.insert(QStringLiteral("layers"), QJsonArray{1, 2});
    return plan;
}

TEST(SitePlanFileTest, WhatIsWrittenReadsBackTheSame)
{
    const SitePlan plan = samplePlan();
    SitePlan read;
    // ReadSitePlan returns an empty string on success and the path and reason of the first bad
    // value otherwise.
    ASSERT_EQ(planner::ReadSitePlan(parse(planner::SitePlanJson(plan)), read), QString());
    EXPECT_EQ(read, plan);
    EXPECT_DOUBLE_EQ(read.Scale->MetresPerUnit(), 0.0255);

    SitePlan embedded;
    // The size 10 is given because the bytes hold a NUL that would otherwise end the string early.
    embedded.Background = planner::SiteBackground{{}, QByteArray("\x89PNG\r\n\x1a\n\0\1", 10), 1, {}, 0, 1};
    ASSERT_EQ(planner::ReadSitePlan(parse(planner::SitePlanJson(embedded)), read), QString());
    EXPECT_EQ(read, embedded);

    ASSERT_EQ(planner::ReadSitePlan(parse(planner::SitePlanJson(SitePlan{})), read), QString());
    EXPECT_TRUE(read.IsEmpty());

    const planner::CameraPlace place{{1.5, -2}, 225, 6.3};
    std::optional<planner::CameraPlace> placeRead;
    ASSERT_EQ(planner::ReadCameraPlace(parse(planner::CameraPlaceJson(place)), placeRead), QString());
    EXPECT_EQ(placeRead, place);
    // A place without a focal length must read back without one, not with zero.
    ASSERT_EQ(planner::ReadCameraPlace(parse(planner::CameraPlaceJson({{0, 0}, 0, std::nullopt})), placeRead),
              QString());
    EXPECT_FALSE(placeRead->FocalMm);
    // A missing place, a null value, is no error and leaves no place.
    ASSERT_EQ(planner::ReadCameraPlace(QJsonValue(), placeRead), QString());
    EXPECT_FALSE(placeRead);
}

TEST(SitePlanFileTest, BadValuesAreRefusedByTheirPath)
{
    const struct {
        const char* json;
        const char* problem;
    } cases[] = {
        {R"([])", "site_plan: must be an object"},
        {R"({"walls": [{"from": [0, 0]}]})", "site_plan.walls[0].to: is missing"},
        {R"({"walls": [{"from": [0, 0], "to": [true, 0]}]})", "site_plan.walls[0].to[0]: must be a number"},
        {R"({"walls": [{"from": [0, 0], "to": [2e6, 0]}]})",
         "site_plan.walls[0].to[0]: must be from -1000000 to 1000000"},
        {R"({"walls": [{"from": [0, 0, 0], "to": [1, 0]}]})", "site_plan.walls[0].from: must be two numbers, [x, y]"},
        {R"({"walls": {}})", "site_plan.walls: must be a list"},
        {R"({"zones": [{"level": "watch", "polygon": [[0, 0], [1, 0], [1, 1]]}]})",
         R"(site_plan.zones[0].level: must be "detect", "observe", "recognise" or "identify")"},
        {R"({"zones": [{"level": "detect", "polygon": [[0, 0], [1, 0]]}]})",
         "site_plan.zones[0].polygon: must have at least 3 points"},
        {R"({"zones": [{"level": "detect", "polygon": [[0, 0], [1, 0], ["1", 1]]}]})",
         "site_plan.zones[0].polygon[2][0]: must be a number"},
        {R"({"zones": [{"name": 7, "level": "detect", "polygon": [[0, 0], [1, 0], [1, 1]]}]})",
         "site_plan.zones[0].name: must be text of at most 200 characters"},
        {R"({"scale": {"from": [0, 0], "to": [0, 0], "distance_m": 5}})",
         R"(site_plan.scale: "from" and "to" must be two different points)"},
        {R"({"scale": {"from": [0, 0], "to": [1, 0], "distance_m": 0}})",
         "site_plan.scale.distance_m: must be more than 0"},
        {R"({"background": {"file": "../elsewhere/site.png"}})",
         "site_plan.background.file: must lie inside the project's folder, given relative to it: "
         "../elsewhere/site.png"},
        {R"({"background": {"file": "/etc/passwd"}})",
         "site_plan.background.file: must lie inside the project's folder, given relative to it: /etc/passwd"},
        {R"({"background": {"file": "a.png", "embedded": "AAAA"}})",
         R"(site_plan.background: must have either "file" or "embedded")"},
        {R"({"background": {"embedded": "not base64!"}})",
         "site_plan.background.embedded: is no Base64 text of a file"},
        {R"({"background": {"file": "a.png", "page": 1.5}})", "site_plan.background.page: must be a whole number"},
        {R"({"background": {"file": "a.png", "opacity": 2}})", "site_plan.background.opacity: must be from 0 to 1"},
    };
    // Each case starts from the full sample plan and must leave it equal, so reading may not keep
    // any part of a plan before the whole of it is checked.
    for (const auto& c : cases) {
        SitePlan plan = samplePlan();
        EXPECT_EQ(planner::ReadSitePlan(parse(c.json), plan).toStdString(), c.problem) << c.json;
        EXPECT_EQ(plan, samplePlan()) << "a refused plan changes nothing: " << c.json;
    }

    const struct {
        const char* json;
        const char* problem;
    } places[] = {
        {R"({"x_m": 0, "y_m": 0})", "place.azimuth_deg: is missing"},
        {R"({"x_m": 0, "y_m": 0, "azimuth_deg": 400})", "place.azimuth_deg: must be from -360 to 360"},
        {R"({"x_m": 0, "y_m": 0, "azimuth_deg": 0, "focal_mm": 0})", "place.focal_mm: must be more than 0"},
        {R"({"x_m": "here", "y_m": 0, "azimuth_deg": 0})", "place.x_m: must be a number"},
    };
    for (const auto& c : places) {
        // The place is set beforehand, so a refusal that reset it to empty would show.
        std::optional<planner::CameraPlace> place = planner::CameraPlace{};
        EXPECT_EQ(planner::ReadCameraPlace(parse(c.json), place).toStdString(), c.problem) << c.json;
        EXPECT_TRUE(place) << "a refused place changes nothing";
    }
}

// A hostile count is refused before a point of it is kept.
TEST(SitePlanFileTest, CountsBeyondAPlansAreRefused)
{
    QJsonArray points;
    // i runs to MaxZonePoints inclusive, one point more than allowed: 10001 against 10000.
    for (int i = 0; i <= planner::MaxZonePoints; ++i)
        points.append(QJsonArray{i, i % 2});
    // Built directly as a QJsonObject, so the size of the text plays no part.
    QJsonObject zone{{"level", "detect"}, {"polygon", points}};
    SitePlan plan;
    EXPECT_EQ(planner::ReadSitePlan(QJsonObject{{"zones", QJsonArray{zone}}}, plan).toStdString(),
              "site_plan.zones[0].polygon: holds 10001 entries, more than the 10000 a plan may have");
}

TEST(SitePlanFileTest, ABackgroundStaysInsideTheProjectsFolder)
{
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"site.png", true},
        {"drawings/site.png", true},
        {"./drawings/../site.png", true},
        {"../site.png", false},
        {"drawings/../../x", false},
        {"/tmp/site.png", false},
        {"", false},
        {".", false},
        {"drawings/..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planner::IsInsideProjectFolder(QString::fromUtf8(c.path)), c.inside) << c.path;
}

} // namespace
