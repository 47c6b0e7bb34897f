// The camera plan window as the calculator and the command line open it.

#include "calculator/CommandLine.h"
#include "calculator/VodiDivovavezoForm.h"
#include "planner/model/ProjectFile.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/SpinEdit.h"
#include "tests/support/TestSupport.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Left-clicks the widget's centre, as a user would.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void retype(TSpinEdit* edit, const QString& text)
{
    // Selecting everything first makes the typed text replace the current value instead of being
    // inserted into it.
    edit->selectAll();
    testsupport::TypeText(edit, text);
}

} // namespace

// The calculator's inputs, in each of its modes, become the plan's first
// camera, and the plan's row gives the calculator's numbers; a second
// click adds the inputs to the open plan.
TEST(PlanButton, TheCalculatorsInputsBecomeThePlansFirstCamera)
{
    // Focal range 0..0 stands for no lens, so the scene width is typed instead; 6..6 is a fixed
    // lens and 2.8..12 a zoom. The trace uses focalMax to tell the cases apart.
    const struct {
        double focalMin, focalMax;
        std::optional<lens::LensSpec> lens;
    } cases[] = {{0, 0, std::nullopt}, {6, 6, lens::LensSpec{6, 6}}, {2.8, 12, lens::LensSpec{2.8, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focalMax);
        TVodiDivovavezoForm calc;
        calc.m_dFocalLengthMin = c.focalMin;
        calc.m_dFocalLengthMax = c.focalMax;
        calc.show();
        calc.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
        ASSERT_TRUE(testsupport::ChooseItem(calc.ComboBoxChipsize, QStringLiteral("1/3\"")));
        ASSERT_TRUE(testsupport::ChooseItem(calc.ComboBoxRes, QStringLiteral("1920x1080")));
        retype(calc.SpinEditDistance, QStringLiteral("25"));
        // With a lens the calculator works from its focal length, so a width is typed only in the
        // no-lens case, and only then is SceneWidthM expected in the plan.
        if (!c.lens)
            retype(calc.SpinEditWidth, QStringLiteral("8"));
        // The caption is taken before the click so that it can be compared with the plan's own
        // density for the same inputs.
        QString density = calc.LabelResultPPM->Caption();

        EXPECT_EQ(calc.ButtonPlan->parentWidget(), &calc);
        // The button sits on the form itself, at least 150 pixels right of the title's left edge,
        // and not lower than the top bar.
        EXPECT_GE(calc.ButtonPlan->x(), calc.LabelTitle->x() + 150) << "clear of the title";
        EXPECT_LE(calc.ButtonPlan->geometry().bottom(), calc.ShapeTopBar->geometry().bottom());
        click(calc.ButtonPlan);
        TPlannerForm* plan = calc.PlanForm();
        ASSERT_NE(plan, nullptr);
        EXPECT_TRUE(plan->isVisible());
        ASSERT_EQ(plan->Document()->Count(), 1);
        const planner::PlanCamera& camera = plan->Document()->Camera(0);
        EXPECT_EQ(camera.Name, QStringLiteral("Camera 1"));
        EXPECT_EQ(camera.Spec.Sensor.Chip, ccs1_3);
        EXPECT_EQ(camera.Spec.Pixels, (lens::Resolution{1920, 1080}));
        EXPECT_EQ(camera.Spec.DistanceM, 25);
        EXPECT_EQ(camera.Spec.Lens, c.lens);
        EXPECT_EQ(camera.Spec.SceneWidthM, c.lens ? std::nullopt : std::optional<double>(8));
        EXPECT_FALSE(camera.Spec.Mounting) << "the calculator looks level";
        // A zoom lens's row gives both ends, the calculator the focal length
        // its scene width needs.
        if (!c.lens || c.lens->MinMm == c.lens->MaxMm) {
            // Only for no lens or a fixed lens: the plan's density cell plus " pix/m" must equal
            // the caption with its thousands commas removed, so "1,234 pix/m" is compared as "1234
            // pix/m".
            EXPECT_EQ(plan->Model()->index(0, planner::ColDensity).data().toString() + QStringLiteral(" pix/m"),
                      density.remove(u','));
        }
        // A plan made from the calculator starts unmodified.
        EXPECT_FALSE(plan->Document()->IsModified());

        // A second click reuses the open window and appends Camera 2.
        click(calc.ButtonPlan);
        EXPECT_EQ(calc.PlanForm(), plan) << "one plan window";
        EXPECT_EQ(plan->Document()->Names(), (QStringList{"Camera 1", "Camera 2"}));
        // Marks the undo stack clean, so the plan is not left holding unsaved changes when this
        // iteration's calculator is destroyed.
        plan->Document()->UndoStack()->setClean();
    }
}

TEST(PlanCommandLine, PlanTakesAnOptionalFileAndGoesWithNoOtherAction)
{
    // --plan takes at most one file, given as a separate word or after "=", and Qt's "-platform
    // offscreen" pair is not taken for that file. A second file, a repeated --plan, --batch on
    // either side, calculation options or -o make the line Wrong. A lone argument is a plan only
    // if it ends in .focimo-plan.json, in any case.
    const struct {
        QStringList arguments;
        lens::CommandLine::Action action;
        const char* input;
    } cases[] = {
        {{"--plan"}, lens::CommandLine::Plan, ""},
        {{"--plan", "site.focimo-plan.json"}, lens::CommandLine::Plan, "site.focimo-plan.json"},
        {{"--plan=site.json"}, lens::CommandLine::Plan, "site.json"},
        {{"--plan", "-platform", "offscreen"}, lens::CommandLine::Plan, ""},
        {{"--plan", "a", "b"}, lens::CommandLine::Wrong, ""},
        {{"--plan", "--plan"}, lens::CommandLine::Wrong, ""},
        {{"--plan", "--batch", "x.csv"}, lens::CommandLine::Wrong, ""},
        {{"--batch", "x.csv", "--plan"}, lens::CommandLine::Wrong, ""},
        {{"--plan", "--chip", "1/3", "--resolution", "1920x1080", "--lens", "4", "--distance", "10"},
         lens::CommandLine::Wrong,
         ""},
        {{"--plan", "-o", "x"}, lens::CommandLine::Wrong, ""},
        // A project file alone, as the file manager hands it over (%f).
        {{"site.focimo-plan.json"}, lens::CommandLine::Plan, "site.focimo-plan.json"},
        {{"-platform", "offscreen", "/a b/Site.FOCIMO-PLAN.JSON"},
         lens::CommandLine::Plan,
         "/a b/Site.FOCIMO-PLAN.JSON"},
        {{"site.json"}, lens::CommandLine::Wrong, ""},
        {{"a.focimo-plan.json", "b.focimo-plan.json"}, lens::CommandLine::Wrong, ""},
        {{"--plan", "a.focimo-plan.json", "b.focimo-plan.json"}, lens::CommandLine::Wrong, ""},
        {{"a.focimo-plan.json", "--batch", "x.csv"}, lens::CommandLine::Wrong, ""},
        {{"a.focimo-plan.json", "--chip", "1/3"}, lens::CommandLine::Wrong, ""},
    };
    for (const auto& c : cases) {
        const lens::CommandLine line = lens::ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(' ').toStdString();
        // For Wrong lines the input is not checked.
        if (c.action == lens::CommandLine::Plan) {
            EXPECT_EQ(line.input, QString::fromLatin1(c.input));
        }
    }
}

// The program started with --plan: a good file is opened, a damaged one is
// named with its problem and the window opens with a new plan, and without
// a display it says so and exits with 1.
TEST(PlanCommandLine, TheProgramOpensThePlanWindowWithAFile)
{
    // A good project with two cameras, Gate and Yard, and a damaged file whose JSON object is
    // never closed.
    QTemporaryDir dir;
    planner::PlanProject project;
    project.Cameras = {planner::NewCamera(QStringLiteral("Gate")), planner::NewCamera(QStringLiteral("Yard"))};
    const QString good = dir.filePath(QStringLiteral("site.focimo-plan.json"));
    ASSERT_TRUE(planner::WriteProjectFile(good, project));
    const QString damaged = dir.filePath(QStringLiteral("damaged.focimo-plan.json"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"focimo-plan\"");
    file.close();

    const struct {
        QStringList arguments;
        bool display;
        int exitCode;
        const char* out; // in standard output
        const char* error; // in standard error
    } cases[] = {
        {{"--plan", good}, true, 0, "plan 2 cameras\nshown\n", ""},
        {{good}, true, 0, "plan 2 cameras\nshown\n", ""},
        {{"--plan"}, true, 0, "plan 0 cameras\nshown\n", ""},
        {{"--plan", damaged}, true, 0, "plan 0 cameras\nshown\n", "damaged.focimo-plan.json"},
        {{"--plan", dir.filePath(QStringLiteral("missing.focimo-plan.json"))},
         true,
         0,
         "plan 0 cameras\n",
         "missing.focimo-plan.json"},
        {{"--plan", damaged}, false, 1, "", "cannot open the camera plan window"},
        {{"--plan", damaged}, false, 1, "", "damaged.focimo-plan.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + (c.display ? "" : " without a display"));
        // Every display variable is removed; the display cases then get the offscreen platform,
        // and the others have none, so the program must fail with status 1 and name both the
        // failure and the file. FOCIMO_EXIT_WHEN_SHOWN makes a shown window end the process, so
        // that waitForFinished can return.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (c.display)
            env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("FOCIMO_EXIT_WHEN_SHOWN", "1");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(FOCIMO_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray error = program.readAllStandardError();
        // Only containment is checked, so an empty expected text always passes, and "plan 0
        // cameras\n" for the missing file does not rule out a following "shown".
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

// Ctrl+T's editor, opened on the calculator, takes in the open plan window
// among the program's other windows: its search finds the plan's texts.
TEST(PlanButton, TheCalculatorsTranslationEditorFindsThePlanWindow)
{
    TVodiDivovavezoForm calc;
    calc.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calc));
    click(calc.ButtonPlan);
    ASSERT_NE(calc.PlanForm(), nullptr);
    // Opens the translation editor on the calculator after the plan window exists, so that the
    // editor's search can reach it.
    ASSERT_TRUE(calc.LumTranslator1->OpenEditor());
    TLumTranslatorForm* editor = calc.LumTranslator1->Transform();
    editor->Search(QStringLiteral("Prepared by"));
    QStringList found;
    // A std::function is used because the lambda calls itself. It collects column 0 of every item
    // at any depth of the search tree.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        found << item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < editor->SuchTree->topLevelItemCount(); ++i)
        walk(editor->SuchTree->topLevelItem(i));
    // Finding LabelAuthor for "Prepared by" shows that the search took in the plan window's
    // widgets.
    EXPECT_TRUE(found.contains(QStringLiteral("LabelAuthor"))) << found.join(u',').toStdString();
    editor->close();
}

// A calculator that shows no chip ("---") opens a plan whose row has none
// and asks for one: the plan does not invent 1/2.8".
TEST(PlanButton, ACalculatorWithoutAChipGivesARowThatAsksForOne)
{
    TVodiDivovavezoForm calc;
    calc.show();
    calc.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calc));
    // A calculator that was never set up shows "---" as its chip.
    ASSERT_EQ(calc.ComboBoxChipsize->currentText(), QStringLiteral("---"));
    click(calc.ButtonPlan);
    TPlannerForm* plan = calc.PlanForm();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->Document()->Count(), 1);
    const lens::SensorSpec& sensor = plan->Document()->Camera(0).Spec.Sensor;
    // No chip and no sensor width come through, and the row's sensor cell asks for one instead.
    EXPECT_EQ(sensor.Chip, ccsNONE);
    EXPECT_FALSE(sensor.WidthMm.has_value());
    EXPECT_EQ(plan->Model()->index(0, planner::ColSensor).data().toString(), QStringLiteral("choose a sensor"));
    // Marked clean before closing, so the close is not held up by unsaved changes.
    plan->Document()->UndoStack()->setClean();
    plan->close();
}
