// Camera plans saved and opened: every camera back to the last bit, the
// members another program added kept, and every kind of file that is no
// plan (or a plan of a newer format) refused with a message that names it,
// the open project staying as it was.
#include "planner/model/ProjectFile.h"
#include "PlanSamples.h"
#include "planner/model/PlanDocument.h"
#include "planner/site/SitePlanFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace planner;

// Shared plan for most tests. The title holds quotes, which tests escaping, and the address holds
// a line break. The unit is feet. The cameras come from the sample set, which later checks expect
// to hold six, the first being "Gate".
PlanProject sampleProject()
{
    PlanProject project;
    project.Info = {QStringLiteral("School \"North\""), QStringLiteral("Town council"),
                    QStringLiteral("Main road 1\n"
                                   "Town"),
                    QStringLiteral("A. Planner")};
    project.Unit = LengthUnit::Foot;
    project.Cameras = plansamples::variedCameras();
    return project;
}

// ASSERT inside a void helper returns only from this helper on failure: the calling test goes on,
// with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Compares every part of two plans, with cameras compared through SameCamera. The size ASSERT
// stops the loop before it would index past the shorter list.
void expectSameProject(const PlanProject& a, const PlanProject& b)
{
    EXPECT_EQ(a.Info, b.Info);
    EXPECT_EQ(a.Unit, b.Unit);
    EXPECT_EQ(a.Extra, b.Extra);
    EXPECT_EQ(a.Site, b.Site);
    ASSERT_EQ(a.Cameras.size(), b.Cameras.size());
    for (std::size_t i = 0; i < a.Cameras.size(); ++i)
        EXPECT_TRUE(SameCamera(a.Cameras[i], b.Cameras[i])) << a.Cameras[i].Name.toStdString();
}

// A plan with a site plan is format 2 and reads back whole; one without
// stays format 1, which every version opens.
TEST(ProjectFile, ASitePlanIsSavedAsFormatTwo)
{
    PlanProject project = sampleProject();
    // The sample plan has no site plan and no camera placed, so it is still written as version 1.
    EXPECT_TRUE(ProjectToJson(project).contains("\"version\": 1,"));
    // Camera 0 is placed with a focal length. Camera 2 is placed at the zoom's short end, with no
    // focal length, so both forms of a place are covered.
    project.Cameras[0].Place = CameraPlace{{12.5, -3}, 225, 6};
    project.Cameras[2].Place = CameraPlace{{0, 0.1}, 0, std::nullopt};
    project.Site.Walls = {{{0, 0}, {20, 0}}, {{20, 0}, {20, 12}}};
    project.Site.Zones = {{QStringLiteral("Entrance"), lens::doriIdentify, {{2, 2}, {8, 2}, {8, 6}, {2, 6}}}};
    project.Site.Scale = SiteScale{{120, 80}, {1120, 80}, 25};
    // Any single one of these site members could make the plan need format 2; together they test
    // that all of them read back.
    project.Site.Background = SiteBackground{QStringLiteral("drawings/ground floor.png"), {}, 1, {0, 40}, 0, 0.6};
    const QByteArray json = ProjectToJson(project);
    EXPECT_TRUE(json.contains("\"version\": 2,"));
    PlanProject read;
    QString error;
    ASSERT_TRUE(ProjectFromJson(json, QStringLiteral("site.json"), read, &error)) << error.toStdString();
    expectSameProject(read, project);
    // Reading and writing again must give identical bytes, so writing is fully determined by the
    // plan, with no order or number formatting left to chance.
    EXPECT_EQ(ProjectToJson(read), json) << "saved again, the same bytes";
}

TEST(ProjectFile, APlanSavedAndOpenedIsTheSamePlan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("school.json"));
    PlanDocument saved;
    saved.Reset(sampleProject());
    // Editing after Reset gives the saved document an undo step, so the opened one can be shown to
    // start unmodified with an empty undo stack.
    ASSERT_TRUE(saved.SetInfo(InfoField::Author, QStringLiteral("B. Planner")));
    QString error;
    ASSERT_TRUE(saved.Save(path, &error)) << error.toStdString();

    PlanDocument opened;
    ASSERT_TRUE(opened.Open(path, &error)) << error.toStdString();
    expectSameProject(opened.Project(), saved.Project());
    EXPECT_EQ(opened.FilePath(), path);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(opened.UndoStack()->count(), 0);
    // The views are computed from the cameras; equal focal lengths show the read cameras give the
    // same results, not only the same fields.
    for (int row = 0; row < opened.Count(); ++row)
        EXPECT_EQ(opened.View(row).Ends[0].FocalMm, saved.View(row).Ends[0].FocalMm);

    // The file is what docs/project-format.md says: the format and version
    // first, a camera a line, lengths in metres.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Checks the exact opening bytes: format, then version, then title, with two-space indent and
    // the quotes in the title escaped.
    EXPECT_TRUE(text.startsWith("{\n  \"format\": \"focimo-plan\",\n  \"version\": 1,\n  \"title\": \"School "
                                "\\\"North\\\"\",\n"))
        << text.left(200).toStdString();
    // One full camera line: members in a fixed order, a scene width that is not set written as
    // null, and the tilt null while the rest of the mounting is set.
    EXPECT_TRUE(text.contains(
        "\n    {\"name\": \"Gate\", \"purpose\": \"plates at the gate\", \"sensor\": {\"chip\": \"1/2.7\\\"\"}, "
        "\"resolution\": {\"width\": 2560, \"height\": 1440}, \"lens\": {\"min_mm\": 2.8, \"max_mm\": 12}, "
        "\"scene_width_m\": null, \"distance_m\": 15, \"mounting\": {\"height_m\": 4, \"object_height_m\": 1.7, "
        "\"tilt_deg\": null}},\n"))
        << text.toStdString();
    // Fractional lengths are written with all the digits a double needs to read back to the same
    // value.
    EXPECT_TRUE(text.contains("\"distance_m\": 6.666666666666667,")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"unit\": \"ft\""));
    // The file is also valid JSON to a general parser, which finds all six sample cameras.
    EXPECT_EQ(QJsonDocument::fromJson(text).object().value("cameras").toArray().size(), 6);
}

TEST(ProjectFile, TheExampleOfTheFormatsPageIsAPlan)
{
    QFile page(testsupport::FixturePath(QStringLiteral("../../docs/project-format.md")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    // 8 is the length of the opening fence "```json\n"; the example runs from just after it to the
    // next fence.
    const qsizetype start = text.indexOf("```json\n") + 8;
    const QByteArray example = text.mid(start, text.indexOf("```", start) - start);
    PlanProject project;
    QString error;
    ASSERT_TRUE(ProjectFromJson(example, QStringLiteral("example.json"), project, &error)) << error.toStdString();
    ASSERT_EQ(project.Cameras.size(), 3u);
    EXPECT_EQ(project.Cameras[2].Spec.Mounting->TiltDeg, 10.5);
    // Written again, the example is what the program writes.
    EXPECT_EQ(ProjectToJson(project), example);
}

TEST(ProjectFile, MembersItDoesNotKnowAreKeptAsTheyWere)
{
    // A later program of the same format, or a tool, added members.
    PlanProject project;
    // Unknown members at the top level and inside a camera, including nested objects and a null in
    // a list, which must survive a round trip.
    const QByteArray text = R"({"format": "focimo-plan", "version": 1, "asset_register": {"id": 7, "tags": ["a", null]},
        "cameras": [{"name": "Gate", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080},
                     "lens": {"min_mm": 4}, "distance_m": 10, "asset_id": "C-0042", "mount_type": {"pole": true}}]})";
    QString error;
    ASSERT_TRUE(ProjectFromJson(text, QStringLiteral("tool.json"), project, &error)) << error.toStdString();
    ASSERT_EQ(project.Cameras.size(), 1u);
    // With only min_mm given, MaxMm takes the same value.
    EXPECT_EQ(project.Cameras[0].Spec.Lens->MaxMm, 4.0); // max_mm left out: a fixed lens
    EXPECT_EQ(project.Cameras[0].Spec.Mounting.has_value(), false);
    EXPECT_EQ(project.Cameras[0].Extra.value("asset_id").toString(), "C-0042");
    // A plan without a title reads as an empty title rather than being refused.
    EXPECT_EQ(project.Info.Title, "");

    PlanProject again;
    ASSERT_TRUE(ProjectFromJson(ProjectToJson(project), QStringLiteral("again.json"), again, &error));
    expectSameProject(again, project);
    // The null inside the list is kept, so the list still has two entries.
    EXPECT_EQ(again.Extra.value("asset_register").toObject().value("tags").toArray().size(), 2);
    EXPECT_TRUE(again.Cameras[0].Extra.value("mount_type").toObject().value("pole").toBool());
}

// A plan as this version writes it is read in one pass; any other file the
// general way. Both give the same plan: each text here is read as it is and
// with a member added that sends it the general way.
TEST(ProjectFile, EveryFormOfAPlanReadsTheSameEitherWay)
{
    // Each text is a single camera. The loops below put it into every combination of site plan and
    // unit, twice per plan.
    const char* const cameras[] = {
        // Escapes of every kind and characters beyond ASCII, raw and escaped.
        R"({"name": "G\"a\\t\/e\b\f\n\r\t\u00e9\ud83d\ude00 \u20ac", "purpose": "Stra\u00dfe Tür 😀",
            "sensor": {"chip": "1/3\""}, "resolution": {"width": 1920, "height": 1080},
            "lens": {"min_mm": 4, "max_mm": 4}, "scene_width_m": null, "distance_m": 10, "mounting": null})",
        // Numbers in every form JSON has; members in another order; nulls.
        R"({"distance_m": 1.25e1, "resolution": {"height": 1.08E3, "width": 1920.0}, "purpose": null, "name": null,
            "sensor": {"width_mm": 5.6, "height_mm": null, "chip": null}, "lens": {"max_mm": 2.8, "min_mm": 12},
            "mounting": {"tilt_deg": -0, "object_height_m": null, "height_m": 0.30000000000000004}})",
        R"({"name": "Long numbers", "sensor": {"width_mm": 5.600000000000000000001, "height_mm": 3.1},
            "resolution": {"width": 3072, "height": 2048}, "lens": null, "scene_width_m": 12.3456789012345678901234,
            "distance_m": 0.1000000000000000055511151231257827, "mounting": {"height_m": 3, "tilt_deg": -0.0}})",
        R"( {  "name" : "Blanks" , "sensor" : { "chip" : "2/3" } , "resolution" : { "width" : 640 , "height" : 480 } ,
            "lens" : { "min_mm" : 8 } , "distance_m" : 0 , "mounting" : { "height_m" : 4 } } )",
        // Placed on the site plan, the zoom set or at its short end.
        R"({"name": "Placed", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080},
            "lens": {"min_mm": 2.8, "max_mm": 12}, "distance_m": 10,
            "place": {"x_m": -12.5, "y_m": 3e2, "azimuth_deg": -360, "focal_mm": 6.5}})",
        R"({"place": {"focal_mm": null, "azimuth_deg": 359.5, "y_m": -1000000, "x_m": 0.1}, "name": "Short end",
            "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080},
            "lens": {"min_mm": 2.8, "max_mm": 12}, "distance_m": 10})",
        R"({"name": "Not placed", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920, "height": 1080},
            "lens": {"min_mm": 4}, "distance_m": 10, "place": null})",
    };
    // With a site plan (strings with brackets and escapes inside) or without.
    const char* const sites[] = {
        "",
        R"("site_plan": {"background": {"file": "a [b] {c}\".png", "page": 1, "offset_m": [1, 2],
            "rotation_deg": 30, "opacity": 0.5}, "walls": [{"from": [0, 0], "to": [5, 0]}],
            "zones": [{"name": "Gate \u00e9 ]}", "level": "identify", "polygon": [[0, 0], [1, 0], [1, 1]]}]}, )",
        R"( "site_plan" : { } , )",
    };
    // 7 cameras × 3 site variants × 3 unit forms gives 63 plans, each read both ways.
    for (const char* camera : cameras) {
        for (const char* site : sites) {
            // The unit absent, given as null, and given as feet.
            for (const char* unit : {"", R"("unit": null, )", R"("unit": "ft", )"}) {
                // Members come in an unusual order, with "site" null ahead of the site plan, and
                // each camera appears twice in the list. This tests that the first camera's parse
                // leaves nothing behind for the second.
                const QByteArray text = QByteArray(R"({"version": 2, "format": "focimo-plan", "title": "Caf\u00e9", )")
                    + "\"site\": null, " + site + unit + "\"cameras\": [" + camera + ", " + camera + "]}\n";
                // mid(1) drops the opening brace, so the unknown member becomes the first member
                // of the same object; the rest of the text is byte for byte as read the fast way.
                const QByteArray general = QByteArray(R"({"another_program": [1, {"a": null}], )") + text.mid(1);
                PlanProject fast;
                PlanProject slow;
                QString error;
                ASSERT_TRUE(ProjectFromJson(text, QStringLiteral("a.json"), fast, &error))
                    << error.toStdString() << text.toStdString();
                ASSERT_TRUE(ProjectFromJson(general, QStringLiteral("b.json"), slow, &error)) << error.toStdString();
                EXPECT_EQ(fast.Info, slow.Info);
                EXPECT_EQ(fast.Unit, slow.Unit);
                // Only the member added for the general way may appear among the unknown members;
                // the fast way must find none.
                EXPECT_TRUE(fast.Extra.isEmpty());
                EXPECT_EQ(slow.Extra.size(), 1);
                ASSERT_EQ(fast.Cameras.size(), 2u);
                ASSERT_EQ(slow.Cameras.size(), 2u);
                for (std::size_t i = 0; i < 2; ++i) {
                    EXPECT_TRUE(SameCamera(fast.Cameras[i], slow.Cameras[i])) << text.toStdString();
                    EXPECT_EQ(fast.Cameras[i].Name, slow.Cameras[i].Name);
                    EXPECT_EQ(fast.Cameras[i].Purpose, slow.Cameras[i].Purpose);
                    EXPECT_TRUE(fast.Cameras[i].Extra.isEmpty());
                }
                EXPECT_EQ(fast.Site, slow.Site);
            }
        }
    }
}

TEST(ProjectFile, AFileThatIsNoPlanIsRefusedAndTheOpenPlanStaysAsItWas)
{
    // Base camera text that the cases below edit through withCamera.
    const QByteArray camera = R"({"name": "Gate", "sensor": {"chip": "1/3"}, "resolution": {"width": 1920,
        "height": 1080}, "lens": {"min_mm": 4, "max_mm": 4}, "distance_m": 10})";
    // Wraps camera text in a minimal plan. top replaces the members after "format", and defaults
    // to version 1.
    const auto plan = [&](const QByteArray& cameraText, const QByteArray& top = "\"version\": 1") {
        return "{\"format\": \"focimo-plan\", " + top + ", \"cameras\": [" + cameraText + "]}";
    };
    // Replaces the first occurrence of from in the base camera. EXPECT_GE reports a case whose
    // search text is absent, which would otherwise test an unchanged camera.
    const auto withCamera = [&](const char* from, const QByteArray& to) {
        QByteArray c = camera;
        const qsizetype at = c.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return plan(c.replace(at, qsizetype(strlen(from)), to));
    };
    // The "too many cameras" case lists empty objects that would each fail as a camera; its
    // expected message shows the count is checked before any camera is.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message; // after "<path> "
    } cases[] = {
        {"newer format", plan(camera, "\"version\": 3"),
         "was written by a newer version of the program (camera plan format 3); this version opens format 2 and "
         "older"},
        {"a zone of two corners",
         plan(camera).replace("\"cameras\"",
                              "\"site_plan\": {\"zones\": [{\"level\": "
                              "\"detect\", \"polygon\": [[0, 0], [1, 1]]}]}, "
                              "\"cameras\""),
         "is damaged: site_plan.zones[0].polygon: must have at least 3 points"},
        {"not JSON", "format: focimo-plan\n", "is damaged or no camera plan: illegal value at byte 2"},
        {"cut short", plan(camera).chopped(10), "is damaged or no camera plan: unterminated string at byte 198"},
        {"empty", "  \n", "is empty: it holds no camera plan"},
        {"a list", "[1, 2]", "is no camera plan: it holds no JSON object"},
        {"another format", R"({"format": "focimo-batch", "version": 1, "cameras": []})",
         "is no camera plan: it does not say \"format\": \"focimo-plan\""},
        {"no version", R"({"format": "focimo-plan", "cameras": []})",
         "is damaged: \"version\" must be a whole number from 1"},
        {"version 1.5", plan(camera, "\"version\": 1.5"), "is damaged: \"version\" must be a whole number from 1"},
        {"no cameras", R"({"format": "focimo-plan", "version": 1})", "is damaged: \"cameras\" must be a list"},
        {"unknown unit", plan(camera, "\"version\": 1, \"unit\": \"yd\""),
         "is damaged: \"unit\" must be \"m\" or \"ft\""},
        {"title a number", plan(camera, "\"version\": 1, \"title\": 7"), "is damaged: \"title\" must be text"},
        {"camera a number", plan("7"), "is damaged: camera 1 must be an object"},
        {"distance as text", withCamera("\"distance_m\": 10", "\"distance_m\": \"10\""),
         "is damaged: camera 1 \"Gate\": \"distance_m\" must be a number"},
        {"distance too far", withCamera("\"distance_m\": 10", "\"distance_m\": 1000"),
         "is damaged: camera 1 \"Gate\": the distance must be from 1 to 999 m"},
        {"no distance", withCamera(", \"distance_m\": 10", ""),
         "is damaged: camera 1 \"Gate\": \"distance_m\" is missing"},
        {"half a pixel", withCamera("\"width\": 1920", "\"width\": 1920.5"),
         "is damaged: camera 1 \"Gate\": \"resolution.width\" must be a whole number from 16 to 20000"},
        {"a huge resolution", withCamera("\"width\": 1920", "\"width\": 1e300"),
         "is damaged: camera 1 \"Gate\": \"resolution.width\" must be a whole number from 16 to 20000"},
        {"unknown chip", withCamera("\"1/3\"", "\"1/9\""),
         "is damaged: camera 1 \"Gate\": \"sensor.chip\" is no chip size: \"1/9\""},
        {"no sensor", withCamera("\"sensor\": {\"chip\": \"1/3\"}, ", ""),
         "is damaged: camera 1 \"Gate\": \"sensor\" is missing"},
        {"lens and width", withCamera("\"distance_m\": 10", "\"distance_m\": 10, \"scene_width_m\": 5"),
         "is damaged: camera 1 \"Gate\": a camera has either its lens or the scene width it should show"},
        {"negative focal length", withCamera("\"min_mm\": 4", "\"min_mm\": -4"),
         "is damaged: camera 1 \"Gate\": a focal length must be greater than 0"},
        {"tilt past the range",
         withCamera("\"distance_m\": 10",
                    "\"distance_m\": 10, \"mounting\": {\"height_m\": 4, "
                    "\"tilt_deg\": 181}"),
         "is damaged: camera 1 \"Gate\": the tilt must be from -90 to 180 degrees"},
        {"too many cameras",
         "{\"format\": \"focimo-plan\", \"version\": 1, \"cameras\": [" + QByteArray("{},").repeated(100000) + "{}]}",
         "holds 100001 cameras; a camera plan holds at most 100000"},
        {"nested too deep", plan(QByteArray(5000, '[')),
         "is damaged or no camera plan: too deeply nested document at byte 1076"},
        {"too big", plan(camera, "\"version\": 1, \"pad\": \"" + QByteArray(33 * 1024 * 1024, 'x') + "\""),
         "is too big for a camera plan: it holds more than 32 MB"},
        // JSON that a parser takes and a plan may not hold: a parser keeps one
        // member of two silently, and these strings would not read back as
        // they were.
        {"cameras twice",
         "{\"format\": \"focimo-plan\", \"version\": 1, \"cameras\": [" + camera + "], \"cameras\": []}",
         "is damaged or no camera plan: the member \"cameras\" is given twice in one object (byte 208)"},
        {"a member twice, once escaped",
         withCamera("\"distance_m\": 10", "\"distance_m\": 10, \"distanc\\u0065_m\": 12"),
         "is damaged or no camera plan: the member \"distance_m\" is given twice in one object (byte 206)"},
        {"a NUL", withCamera("\"Gate\"", "\"Ga\\u0000te\""),
         "is damaged or no camera plan: the string at byte 62 holds a NUL character"},
        {"a lone high surrogate", withCamera("\"Gate\"", "\"Ga\\ud800te\""),
         "is damaged or no camera plan: the string at byte 62 holds a lone surrogate"},
        {"an escaped NUL byte", withCamera("\"Gate\"", QByteArray("\"Ga\\\0te\"", 8)),
         "is damaged or no camera plan: the string at byte 62 holds an escape that JSON does not have"},
        {"a lone low surrogate", withCamera("\"Gate\"", "\"Ga\\udc00\\ud800\""),
         "is damaged or no camera plan: the string at byte 62 holds a lone surrogate"},
    };
    // One good plan on disk serves as the open project that every bad file must leave untouched.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.json"));
    ASSERT_TRUE(WriteProjectFile(good, sampleProject()));
    // For each case, the good plan is opened and then edited, so it has a file path, the modified
    // flag and one undo step; a failed open must keep all three and the project itself.
    for (const auto& c : cases) {
        PlanDocument document;
        ASSERT_TRUE(document.Open(good));
        ASSERT_TRUE(document.SetInfo(InfoField::Site, QStringLiteral("edited")));
        const PlanProject before = document.Project();
        const QString path = dir.filePath(QStringLiteral("bad.json"));
        writeFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(document.Open(path, &error)) << c.what;
        // Every message is the path, one space, then the case's text; LastError must hold the same
        // text.
        EXPECT_EQ(error.toStdString(), (path + u' ').toStdString() + c.message) << c.what;
        EXPECT_EQ(document.LastError(), error);
        expectSameProject(document.Project(), before);
        EXPECT_EQ(document.FilePath(), good) << c.what;
        EXPECT_TRUE(document.IsModified()) << c.what;
        EXPECT_EQ(document.UndoStack()->count(), 1) << c.what;
    }
    // A surrogate pair and members of the same name in different objects
    // are fine.
    PlanProject paired;
    QString error;
    ASSERT_TRUE(
        ProjectFromJson(withCamera("\"Gate\"", "\"Gate \\ud83d\\ude00\""), QStringLiteral("pair.json"), paired, &error))
        << error.toStdString();
    ASSERT_EQ(paired.Cameras.size(), 1u);
    EXPECT_EQ(paired.Cameras[0].Name, QStringLiteral("Gate \U0001F600"));

    // What saving writes opens again: a NUL in a name is dropped.
    PlanProject withNul = sampleProject();
    ASSERT_FALSE(withNul.Cameras.empty());
    // The writer does not refuse a name holding NUL; the reader below gets the name back without
    // it.
    withNul.Cameras[0].Name = QStringLiteral("Ga") + QChar(u'\0') + QStringLiteral("te");
    PlanProject back;
    ASSERT_TRUE(ProjectFromJson(ProjectToJson(withNul), QStringLiteral("nul.json"), back, &error))
        << error.toStdString();
    // "Ga", NUL, "te" reads back as "Gate", so a saved plan never trips the NUL check shown above.
    EXPECT_EQ(back.Cameras[0].Name, QStringLiteral("Gate"));
}

// What is no file at all is refused at once with what it is: opening a
// FIFO does not wait for a writer, /dev/zero is not read for ever.
TEST(ProjectFile, WhatIsNoFileIsRefusedAtOnceWithWhatItIs)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.focimo-plan.json"));
    // A FIFO with no writer; a plain open for reading would block on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString loop = dir.filePath(QStringLiteral("loop.json"));
    // A symbolic link that points to itself, so resolving it never ends.
    ASSERT_TRUE(QFile::link(loop, loop));
    const struct {
        QString path;
        const char* message; // after "<path> "
    } cases[] = {
        {dir.path(), "is a folder, not a file"},
        {dir.filePath(QStringLiteral("none.json")), "does not exist"},
        {fifo, "is a FIFO (named pipe), not a file"},
        {QStringLiteral("/dev/zero"), "is a device, not a file"},
        {loop, "is a symbolic-link loop"},
    };
    // Each case is something that is not a regular file; the error must name its kind and nothing
    // may be read from it.
    for (const auto& c : cases) {
        // In a thread of its own, with a watchdog that times nothing: an
        // open that blocks fails the test instead of hanging it.
        auto opened = std::async(std::launch::async, [&] {
            PlanProject project;
            QString error;
            const bool ok = ReadProjectFile(c.path, project, &error);
            return std::make_pair(ok, error);
        });
        // Thirty seconds counts as blocked; a refusal is expected at once.
        if (opened.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << c.path.toStdString() << " was not refused";
            QFile writer(c.path); // ends a blocked open of the FIFO
            (void)writer.open(QIODevice::WriteOnly);
        }
        // get() waits for the thread, which the writer opened above lets finish if it was blocked
        // on the FIFO.
        const auto [ok, error] = opened.get();
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.toStdString(), (c.path + u' ').toStdString() + c.message);
    }
}

TEST(ProjectFile, ASaveThatFailsSaysSoAndThePlanStaysModified)
{
    QTemporaryDir dir;
    // A folder where the file should be: refused for root as well.
    const QString path = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    PlanDocument document;
    document.Reset(sampleProject());
    // Adding a camera makes the plan modified, so the test can show that a failed save leaves it
    // modified.
    ASSERT_TRUE(document.AddCamera());
    QString error;
    EXPECT_FALSE(document.Save(path, &error));
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(" could not be saved: "))) << error.toStdString();
    EXPECT_TRUE(document.IsModified());
    // The document came from Reset, not Open, and a failed save gives it no path.
    EXPECT_EQ(document.FilePath(), QString());
    // The folder and its contents are left as they were.
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

// Saved into another folder, a plan takes its drawing along: by a path from
// the new folder when the drawing lies inside it, else inside the plan; a
// drawing too large for the plan stops the save rather than get lost.
TEST(ProjectFile, APlanSavedElsewhereTakesItsDrawingAlong)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("site/drawings")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QByteArray bytes("a drawing's bytes");
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    };
    write(QStringLiteral("site/drawings/yard.png"), bytes);
    PlanProject project = sampleProject();
    // The background starts from default values, and its File is given relative to the plan's
    // folder "site".
    project.Site.Background = SiteBackground{};
    project.Site.Background->File = QStringLiteral("drawings/yard.png");
    const QString first = dir.filePath(QStringLiteral("site/plan.focimo-plan.json"));
    ASSERT_TRUE(WriteProjectFile(first, project));
    PlanDocument document;
    ASSERT_TRUE(document.Open(first));

    // Up a folder: the path now starts from there.
    const QString up = dir.filePath(QStringLiteral("plan.focimo-plan.json"));
    QString error;
    ASSERT_TRUE(document.Save(up, &error)) << error.toStdString();
    PlanProject read;
    ASSERT_TRUE(ReadProjectFile(up, read));
    // The path is rewritten relative to the new folder, in the file and in the open document
    // alike.
    EXPECT_EQ(read.Site.Background->File, QStringLiteral("site/drawings/yard.png"));
    EXPECT_EQ(document.Project().Site.Background->File, QStringLiteral("site/drawings/yard.png"));
    // A successful save clears the modified flag even though the save changed the drawing's path.
    EXPECT_FALSE(document.IsModified());

    // Beside it, where no path inside the folder leads: kept in the plan.
    const QString beside = dir.filePath(QStringLiteral("elsewhere/plan.focimo-plan.json"));
    ASSERT_TRUE(document.Save(beside, &error)) << error.toStdString();
    ASSERT_TRUE(ReadProjectFile(beside, read));
    // From "elsewhere" the drawing is not inside the new folder, so its path is dropped and its
    // bytes are stored in the plan.
    EXPECT_TRUE(read.Site.Background->File.isEmpty());
    EXPECT_EQ(read.Site.Background->Embedded, bytes);

    // Too large to keep: the save is refused and nothing is written.
    write(QStringLiteral("site/drawings/huge.png"), QByteArray(MaxEmbeddedDrawingBytes + 1, 'x'));
    project.Site.Background->File = QStringLiteral("drawings/huge.png");
    // Rewrites the first plan to point at the huge drawing; the document is then opened again from
    // it.
    ASSERT_TRUE(WriteProjectFile(first, project));
    ASSERT_TRUE(document.Open(first));
    const QString refused = dir.filePath(QStringLiteral("elsewhere/huge.focimo-plan.json"));
    // The save would have to embed the huge drawing, so it is refused before any file is written.
    EXPECT_FALSE(document.Save(refused, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large to keep in the plan"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(refused));
    // After a refused save the document keeps the path it was opened from.
    EXPECT_EQ(document.FilePath(), first);

    // A drawing already gone keeps its path: nothing that was there is lost.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("site/drawings/huge.png"))));
    // With the drawing gone there is nothing to embed, so the same save now succeeds and writes
    // the old relative path unchanged.
    ASSERT_TRUE(document.Save(refused, &error)) << error.toStdString();
    ASSERT_TRUE(ReadProjectFile(refused, read));
    EXPECT_EQ(read.Site.Background->File, QStringLiteral("drawings/huge.png"));
}

// A site step recorded before the plan went to another folder holds the
// drawing's path from the folder it was in then: undone and redone there,
// the drawing is found from the new folder, or kept inside the plan, as the
// save took it.
TEST(ProjectFile, StepsUndoneAfterASaveElsewhereKeepTheDrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("site/drawings")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QByteArray bytes("a drawing's bytes");
    QFile file(dir.filePath(QStringLiteral("site/drawings/yard.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    PlanProject project = sampleProject();
    project.Site.Background = SiteBackground{};
    project.Site.Background->File = QStringLiteral("drawings/yard.png");
    const QString first = dir.filePath(QStringLiteral("site/plan.focimo-plan.json"));
    ASSERT_TRUE(WriteProjectFile(first, project));

    struct Case {
        const char* savedTo;
        QString file;
        QByteArray embedded;
    };
    // Two targets: a folder the drawing's path can be given from (rewritten path), and one it
    // cannot (bytes stored in the plan).
    for (const Case& c : {Case{"plan.focimo-plan.json", QStringLiteral("site/drawings/yard.png"), {}},
                          Case{"elsewhere/plan.focimo-plan.json", QString(), bytes}}) {
        SCOPED_TRACE(c.savedTo);
        PlanDocument document;
        ASSERT_TRUE(document.Open(first));
        SitePlan turned = document.Project().Site;
        turned.Background->RotationDeg = 30;
        // Records an undo step whose state carries the drawing's path as seen from the "site"
        // folder.
        ASSERT_TRUE(document.SetSitePlan(turned, QStringLiteral("Turn the drawing")));
        const QString savedTo = dir.filePath(QString::fromLatin1(c.savedTo));
        QString error;
        ASSERT_TRUE(document.Save(savedTo, &error)) << error.toStdString();

        // Undoing after the save must give rotation 0 back, with the drawing as the save rewrote
        // it rather than the pre-save path, which no longer leads anywhere from the new folder.
        document.UndoStack()->undo();
        ASSERT_TRUE(document.Project().Site.Background);
        EXPECT_EQ(document.Project().Site.Background->RotationDeg, 0);
        EXPECT_EQ(document.Project().Site.Background->File.toStdString(), c.file.toStdString());
        EXPECT_EQ(document.Project().Site.Background->Embedded, c.embedded);
        // Redo restores the rotation and must keep the rewritten path as well.
        document.UndoStack()->redo();
        EXPECT_EQ(document.Project().Site.Background->RotationDeg, 30);
        EXPECT_EQ(document.Project().Site.Background->File.toStdString(), c.file.toStdString());

        // Saved where it is, the plan still leads to its drawing.
        document.UndoStack()->undo();
        // Saving the undone state to the same place must write the same path or bytes the first
        // save chose.
        ASSERT_TRUE(document.Save(savedTo, &error)) << error.toStdString();
        PlanProject read;
        ASSERT_TRUE(ReadProjectFile(savedTo, read));
        EXPECT_EQ(read.Site.Background->File.toStdString(), c.file.toStdString());
        EXPECT_EQ(read.Site.Background->Embedded, c.embedded);
    }
}

TEST(ProjectFile, APlanTooBigToOpenAgainIsNotSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.json"));
    ASSERT_TRUE(WriteProjectFile(path, sampleProject()));
    PlanDocument document;
    ASSERT_TRUE(document.Open(path));
    PlanCamera wordy = document.Camera(0);
    // 33 MB of text, beyond the 32 MB a plan may take, so reading the plan again would refuse it.
    wordy.Purpose = QString(33 * 1024 * 1024, u'x');
    ASSERT_TRUE(document.SetCamera(0, wordy));
    QString error;
    EXPECT_FALSE(document.Save(path, &error));
    // The size is checked before anything is written, so the file on disk keeps its earlier
    // contents.
    EXPECT_EQ(error, path + QStringLiteral(" could not be saved: the plan would take more than 32 MB"));
    EXPECT_TRUE(document.IsModified());
    PlanProject onDisk;
    ASSERT_TRUE(ReadProjectFile(path, onDisk));
    // The sample's first camera's purpose, showing the old plan is intact.
    EXPECT_EQ(onDisk.Cameras[0].Purpose, "plates at the gate");

    // Nor does the plan grow past what a file takes.
    std::vector<PlanCamera> many(std::size_t(MaxProjectCameras) - 6, document.Camera(1));
    EXPECT_TRUE(document.InsertCameras(0, many));
    EXPECT_FALSE(document.AddCamera());
    EXPECT_EQ(document.LastError(), "a camera plan holds at most 100000 cameras");
}

// Saves two plans into one file, turn about, until killed.
FOCIMO_CHILD_ROLE(plan_saver)
{
    // args.value(0) is the plan path the parent passes when it starts this role.
    const QString path = args.value(0);
    PlanProject small = sampleProject();
    PlanProject big = sampleProject();
    // Adds 3000 cameras to the six, giving 3006: the count the parent accepts for the big plan.
    for (int i = 0; i < 3000; ++i)
        big.Cameras.push_back(big.Cameras[std::size_t(i) % 6]);
    // Sent before the first save, so the parent kills the child only once saves are under way.
    testsupport::SayToParent("saving");
    // Alternates the small and the big plan without end, so a kill at any moment falls inside a
    // save of one or the other.
    for (int i = 0;; ++i)
        ASSERT_TRUE(WriteProjectFile(path, i % 2 ? big : small));
}

TEST(ProjectFileMultiProcess, ASaveKilledAtAnyMomentLeavesAWholePlan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.json"));
    ASSERT_TRUE(WriteProjectFile(path, sampleProject()));
    // Seeded from the device, so each run kills at different moments.
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 20; ++round) {
        auto child = testsupport::StartChild(QStringLiteral("plan_saver"), {path});
        ASSERT_TRUE(testsupport::WaitForChildLine(*child, "saving"));
        // Up to 30 ms of saving before the kill.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(pid_t(child->processId()), SIGKILL);
        ASSERT_TRUE(child->waitForFinished(30000));
        PlanProject project;
        QString error;
        // After every kill the file must read as a whole plan: either the 6-camera or the
        // 3006-camera one, never a mix.
        ASSERT_TRUE(ReadProjectFile(path, project, &error)) << "round " << round << ": " << error.toStdString();
        EXPECT_TRUE(project.Cameras.size() == 6 || project.Cameras.size() == 3006) << project.Cameras.size();
    }
    // Nothing but the plan is left beside it once the next save has run.
    ASSERT_TRUE(WriteProjectFile(path, sampleProject()));
    // Hidden files count too, so a temporary file left by a killed save would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.json")});
}

} // namespace
