// Camera lists against the real window, and the program itself answering
// on the command line without a display.
#include "calculator/CommandLine.h"
#include "calculator/VodiDivovavezoForm.h"
#include "lens/BatchCalculator.h"
#include "lens/CameraReport.h"
#include "lens/Csv.h"
#include "planner/model/ProjectFile.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpinEdit.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// BatchRun holds one run of lens::RunBatch: the summary it returns, its output read back as CSV
// records, and each error message passed to the callback, so a test can check all three together.
struct BatchRun {
    lens::BatchSummary summary;
    std::vector<std::vector<std::string>> rows; // output records, header first
    std::vector<std::string> errors;
};

// batch writes the whole output of RunBatch into a string, with "cams.csv" as the name the errors
// carry, then parses that string with csv::Reader. Every record must parse with an empty error, so
// output that cannot be read back fails right here.
BatchRun batch(const std::string& input)
{
    BatchRun r;
    std::string out;
    r.summary = lens::RunBatch(input, out, "cams.csv", [&](const std::string& e) { r.errors.push_back(e); });
    csv::Reader reader(out);
    csv::Record rec;
    while (reader.Next(rec)) {
        EXPECT_EQ(rec.error, "");
        r.rows.push_back(rec.fields);
    }
    return r;
}

// The same inputs typed into the real window give the labels and bars that
// the batch writes.
TEST(Batch, AgreesWithTheWindow)
{
    // The form is shown and exposed before any widget is used, because the values below are
    // entered through focus and key clicks, as a user would enter them.
    TVodiDivovavezoForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    struct Case {
        const char* chip;
        const char* resolution;
        int distance, width;
    };
    // Five cases mix chip sizes, resolutions, distances and widths. The inch mark is part of each
    // chip name as the combo box lists it, for example 1/3".
    const Case cases[] = {
        {"1/3\"", "1920x1080", 10, 5}, {"2/3\"", "640x480", 40, 3},  {"1/2.7\"", "2560x1440", 3, 12},
        {"1/4\"", "320x240", 25, 25},  {"1\"", "1280x1024", 120, 9},
    };
    std::string input = "chip,resolution,distance,width\n";
    for (const Case& c : cases) {
        // Each chip becomes a quoted CSV field with its inner quotes doubled, so 1/3" is written
        // as "1/3""" and the reader gets 1/3" back unchanged.
        input += "\"" + QString::fromUtf8(c.chip).replace("\"", "\"\"").toStdString() + "\"," + c.resolution + ','
            + std::to_string(c.distance) + ',' + std::to_string(c.width) + '\n';
    }
    const BatchRun r = batch(input);
    // There is one header row plus one row per case, so rows[i + 1] below belongs to cases[i].
    ASSERT_EQ(r.rows.size(), std::size(cases) + 1);

    // With the C locale as default, numbers that go through a default QLocale use a dot and no
    // group separators, as the batch's CSV does. The end of the test sets the default back to
    // English (United States).
    QLocale::setDefault(QLocale::c());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto& row = r.rows[i + 1];
        // The case's text must be one of the combo box's items. If it is not, the test stops,
        // because the labels would describe another camera.
        ASSERT_TRUE(testsupport::ChooseItem(form.ComboBoxChipsize, QString::fromUtf8(c.chip)));
        ASSERT_TRUE(testsupport::ChooseItem(form.ComboBoxRes, QString::fromUtf8(c.resolution)));
        // Each spin edit is focused, fully selected and cleared with Backspace, and then the
        // digits are typed. The value therefore arrives through the editor's own key handling, not
        // through a setter.
        for (auto [field, value] : {std::pair{form.SpinEditDistance, c.distance}, {form.SpinEditWidth, c.width}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            testsupport::TypeText(field, QString::number(value));
        }
        const QString focal = form.LabelResultObjective->text();
        // The first space-separated word of the focal label, with its commas removed, is compared
        // with column 4 (focal) of the batch row. The 0.05 tolerance allows for the two printing
        // the value with different rounding.
        EXPECT_NEAR(focal.section(u' ', 0, 0).remove(u',').toDouble(), std::stod(row[4]), 0.05) << c.chip;
        // Column 8 is the density and column 7 is the angle. The window shows them as the batch's
        // text followed by its unit.
        EXPECT_EQ(form.LabelResultPPM->text(), QString::fromStdString(row[8]) + " pix/m");
        EXPECT_EQ(form.LabelResultAngle->text(), QString::fromStdString(row[7]) + " \u00B0");
        // The bars are listed in the order of the scenario columns 9 to 13 (group, person, face,
        // details, plate), so bar s is compared with row[9 + s].
        const TShape* bars[] = {form.ShapeGroup, form.ShapePerson, form.ShapeFace, form.ShapeDetails, form.ShapePlate};
        for (int s = 0; s < ScenarioCount; ++s) {
            const QColor colour = bars[s]->BrushColor();
            // Any colour other than the form's green and yellow is called red. An unexpected
            // colour then fails only when the batch said something other than red.
            const std::string word = colour == TVodiDivovavezoForm::ScenarioGreen ? "green" :
                colour == TVodiDivovavezoForm::ScenarioYellow                     ? "yellow" :
                                                                                    "red";
            EXPECT_EQ(word, row[9 + s]) << c.chip << " bar " << s;
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The program itself, with no display at all.
class ProgramWithoutDisplay : public ::testing::Test {
protected:
    // One QProcess is reused by every start in a test. Each check reads the exit code and output
    // of the run that has just finished, before the next start.
    QProcess program;
    // A temporary folder, removed together with the fixture, that holds the plans, lists, FIFOs
    // and outputs the tests make.
    QTemporaryDir dir;

    // start runs the program with the given arguments, standard input and extra variables, and
    // waits up to 30 s for it to end. A failed ASSERT here returns from start only, so the
    // caller's later checks still run.
    void start(const QStringList& arguments, const QByteArray& input = {},
               const std::vector<std::pair<QString, QString>>& variables = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM the program has no way to show a
        // window. Variables inserted afterwards override these removals, which is how tests add
        // QT_QPA_PLATFORM or DISPLAY back.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        for (const auto& [name, value] : variables)
            env.insert(name, value);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(FOCIMO_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted());
        // The input is written and the write channel closed before waiting. A program reading
        // standard input then sees end of file instead of waiting for more.
        program.write(input);
        program.closeWriteChannel();
        ASSERT_TRUE(program.waitForFinished(30000));
    }
};

// focimo --coverage: each zone's shares on the terminal or as JSON, and
// by its exit status whether every zone reaches its own level.
TEST_F(ProgramWithoutDisplay, CoverageSaysWhetherEveryZoneReachesItsLevel)
{
    // 4.8 mm wide sensor behind 4.8 mm, 1920 pixels, hung nowhere, looking
    // north from the origin: identify to 7.68 m, recognise to 15.36 m.
    planner::PlanProject project;
    planner::PlanCamera camera = planner::NewCamera(QStringLiteral("Door"));
    // ccsNONE with explicit sizes gives a sensor with no named chip. The same short and long focal
    // length make a fixed lens. Clearing the scene width and the mounting leaves the lens and
    // distance alone to fix the view.
    camera.Spec.Sensor = {ccsNONE, 4.8, 3.6};
    camera.Spec.Lens = lens::LensSpec{4.8, 4.8};
    camera.Spec.SceneWidthM.reset();
    camera.Spec.Mounting.reset();
    camera.Place = planner::CameraPlace{{0, 0}, 0, std::nullopt};
    project.Cameras = {camera};
    // Near is a 1 m by 1 m square from 2 m to 3 m ahead, well inside the identify range, so the
    // plan holding only this zone should end with status 0.
    project.Site.Zones = {{QStringLiteral("Near"), lens::doriIdentify, {{-0.5, 2}, {0.5, 2}, {0.5, 3}, {-0.5, 3}}}};
    const QString met = dir.filePath(QStringLiteral("met.focimo-plan.json"));
    ASSERT_TRUE(planner::WriteProjectFile(met, project));
    // Far lies 9 m to 10 m ahead: past identify at 7.68 m but within recognise at 15.36 m. The
    // plan holding both zones therefore falls short of its levels.
    project.Site.Zones.push_back(
        {QStringLiteral("Far"), lens::doriIdentify, {{-0.5, 9}, {0.5, 9}, {0.5, 10}, {-0.5, 10}}});
    const QString shortOf = dir.filePath(QStringLiteral("short.focimo-plan.json"));
    ASSERT_TRUE(planner::WriteProjectFile(shortOf, project));

    start({"--coverage", met});
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The terminal line begins with the zone's name, level and area, followed by the share of each
    // level. Near lies wholly inside the detect range.
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("Near (identify, 1.0 m2): detect 100.0 %"));

    start({"--coverage", shortOf, "--json"});
    EXPECT_EQ(program.exitCode(), 1);
    // With --json the output is one object whose "zones" array keeps the plan's zone order, so
    // index 1 is Far.
    const QJsonArray zones =
        QJsonDocument::fromJson(program.readAllStandardOutput()).object().value(QStringLiteral("zones")).toArray();
    ASSERT_EQ(zones.size(), 2);
    const QJsonObject far = zones.at(1).toObject();
    EXPECT_EQ(far.value(QStringLiteral("area_m2")).toDouble(), 1);
    EXPECT_EQ(far.value(QStringLiteral("percent")).toObject().value(QStringLiteral("recognise")).toDouble(), 100);
    EXPECT_EQ(far.value(QStringLiteral("percent")).toObject().value(QStringLiteral("identify")).toDouble(), 0);

    const QString fifo = dir.filePath(QStringLiteral("fifo.json"));
    // The plan's name is a FIFO with no writer, which would block a plain open for reading. The
    // program must refuse it at once, with status 2 and a message naming the path twice.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    start({"--coverage", fifo});
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_EQ(program.readAllStandardError(),
              "focimo: cannot read the camera plan " + fifo.toUtf8() + ": " + fifo.toUtf8()
                  + " is a FIFO (named pipe), not a file\n");
    // Giving both --coverage and --batch is wrong usage, so the program ends with status 2.
    start({"--coverage", met, "--batch", met});
    EXPECT_EQ(program.exitCode(), 2);

    // A drawing the plan names and that is not there is said, never asked
    // about: the report is written without it (no dialog waits).
    project.Site.Background = planner::SiteBackground{QStringLiteral("missing.png"), {}, 1, {}, 0, 1};
    const QString missing = dir.filePath(QStringLiteral("missing.focimo-plan.json"));
    ASSERT_TRUE(planner::WriteProjectFile(missing, project));
    const QString pdf = dir.filePath(QStringLiteral("site.pdf"));
    // The report goes to a PDF file even though the drawing is missing. A non-empty file shows
    // that it was written without waiting for an answer.
    start({"--report", missing, "-o", pdf});
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

// --help and --version print to standard output and exit with 0. Each wrong usage, from a missing
// value to a second file name, must exit normally with status 2, print nothing on standard output,
// and point to --help on standard error.
TEST_F(ProgramWithoutDisplay, HelpVersionAndWrongUsage)
{
    start({"--help"});
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray help = program.readAllStandardOutput();
    EXPECT_TRUE(help.contains("--batch <file>"));
    EXPECT_TRUE(help.contains("--report <file>"));
    EXPECT_EQ(program.readAllStandardError(), "");

    start({"--version"});
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), "focimo 1.0.0\n");

    for (const QStringList& wrong :
         {QStringList{"--batch"}, QStringList{"--frobnicate"}, QStringList{"-o", "x.csv"},
          QStringList{"--batch", "a.csv", "--batch", "b.csv"}, QStringList{"--batch", "a.csv", "b.csv"}}) {
        start(wrong);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(program.readAllStandardError().contains("Try 'focimo --help'"));
        EXPECT_EQ(program.readAllStandardOutput(), "");
    }
}

// A bare file name is refused with status 2, and the message suggests the --batch form with that
// same name.
TEST_F(ProgramWithoutDisplay, AFileNameWithoutBatchIsWrongUsage)
{
    start({"cameras.csv"});
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.contains("cameras.csv: the calculator opens no file")) << error.toStdString();
    EXPECT_TRUE(error.contains("focimo --batch cameras.csv")) << error.toStdString();
    EXPECT_EQ(program.readAllStandardOutput(), "");

    // The toolkit's own options and their values are no file names.
    start({"-platform", "offscreen", "-style", "fusion"}, {}, {{"FOCIMO_EXIT_WHEN_SHOWN", "1"}});
    // -platform offscreen gives the toolkit a platform even without display variables. The test
    // expects status 0 and "shown" on standard output from a run with FOCIMO_EXIT_WHEN_SHOWN set,
    // which shows the four words were not taken for a file.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().contains("shown"));
}

// The first window needs no printing: the toolkit's print support, loaded
// and relocated at every start when the program linked it, comes with the
// printing module on the first print.
// Printing and the site plan's SVG and PDF drawings are modules loaded on
// first use, not at every start.
TEST_F(ProgramWithoutDisplay, TheWindowStartsWithoutThePrintSupport)
{
    // LD_DEBUG=files makes the glibc dynamic loader report each library it loads on standard
    // error, and the checks below search that report.
    start({}, {}, {{"QT_QPA_PLATFORM", "offscreen"}, {"FOCIMO_EXIT_WHEN_SHOWN", "1"}, {"LD_DEBUG", "files"}});
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("shown"));
    const QByteArray loaded = program.readAllStandardError();
    // Finding the widgets library proves that the loader's report is there. Without this, the
    // three absence checks below would pass on an empty report.
    ASSERT_TRUE(loaded.contains("libQt6Widgets")) << "the loader names what it loads";
    EXPECT_FALSE(loaded.contains("libQt6PrintSupport")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libQt6Svg")) << loaded.toStdString();
    EXPECT_FALSE(loaded.contains("libQt6Pdf")) << loaded.toStdString();
}

TEST_F(ProgramWithoutDisplay, AWindowThatCannotOpenSaysSoAndExitsWithOne)
{
    // An X display number that no server serves here.
    int unused = 4711;
    // Starting from 4711, the loop skips every number that has an X socket or a lock file under
    // /tmp, so the DISPLAY below names no running server.
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))
           || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)))
        ++unused;
    // Three ways the window can fail to open. Each must end normally with status 1 and the same
    // message. An abort would appear as a crash exit, not a normal one.
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> variables;
    } cases[] = {
        {"no display at all", {}},
        {"a display that is not there", {{"DISPLAY", QStringLiteral(":%1").arg(unused)}}},
        {"a platform that does not exist", {{"QT_QPA_PLATFORM", "nosuchplatform"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({}, {}, c.variables);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray error = program.readAllStandardError();
        EXPECT_TRUE(error.contains("focimo: cannot open the calculator window")) << error.toStdString();
    }
}

TEST_F(ProgramWithoutDisplay, BatchFromFilesAndStandardStreams)
{
    const QString in = dir.filePath("cameras.csv");
    const QString out = dir.filePath("results.csv");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("chip,resolution,distance,width\n1/3,1920x1080,10,5\n1/9,1920x1080,10,5\n");
    f.close();

    // The status is 1 because one row failed, yet the good row's results are still written to the
    // output file.
    start({"--batch", in, "-o", out});
    EXPECT_EQ(program.exitCode(), 1) << "a row failed";
    EXPECT_EQ(program.readAllStandardError(), (in + ":3: column 1 (chip): unknown chip size \"1/9\"\n").toLocal8Bit());
    QFile results(out);
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    // Each output row repeats the input columns and then adds focal, distance, width, angle,
    // density and the five scenario words. The failed row adds no line.
    EXPECT_EQ(results.readAll(),
              "chip,resolution,distance,width,focal,distance,width,angle,density,group,person,"
              "face,details,plate\n1/3,1920x1080,10,5,9.84,10.00,5.00,28.1,384,green,green,"
              "green,green,green\n");

    // "-" reads the list from standard input, and without -o the results go to standard output.
    // This list gives focal and distance instead of distance and width.
    start({"--batch", "-"}, "chip,resolution,focal,distance\n1/3,1920x1080,9.8,10\n");
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("chip,resolution,focal,distance,focal,"));

    // An output that cannot be written leaves what was there and says so: a
    // folder stands where the file should go (this holds for root too).
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.csv"));
    start({"--batch", in, "-o", dir.filePath("taken.csv")});
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("cannot write"));
    // The folder that stood in the way is still a folder, so the failed write removed nothing.
    EXPECT_TRUE(QFileInfo(dir.filePath("taken.csv")).isDir());

    // An input that does not exist ends with status 1 and a "cannot read" message.
    start({"--batch", dir.filePath("missing.csv")});
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("cannot read"));
}

// What is no camera list, and inputs without end: each gets its answer at
// once (the watchdog of waitForFinished is generous and times nothing),
// and standard input from /dev/zero stops at the row limit with the line.
TEST_F(ProgramWithoutDisplay, BatchRefusesWhatIsNoListAndStopsAtItsLimits)
{
    // The FIFO is named cameras.csv to show that the refusal depends on what kind of file it is,
    // not on its name.
    const QString fifo = dir.filePath("cameras.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString input;
        const char* message;
    } refused[] = {
        {fifo, "it is a FIFO (named pipe), not a file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a file"},
        {dir.path(), "it is a folder, not a file"},
    };
    // Each input is refused with status 1 and a message naming the path and its kind. A writerless
    // FIFO would block a plain open, and /dev/zero never ends, so neither may simply be read.
    for (const auto& c : refused) {
        start({"--batch", c.input});
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(program.readAllStandardError(),
                  QStringLiteral("focimo: cannot read %1: %2\n").arg(c.input, QLatin1String(c.message)).toLocal8Bit());
    }

    const QString out = dir.filePath("results.csv");
    // The output file is filled with "old results" first, so the check after the run can tell
    // whether it was replaced.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old results");
    old.close();
    program.setStandardInputFile(QStringLiteral("/dev/zero"));
    start({"--batch", "-", "-o", out});
    // An empty name turns standard input back into a pipe for any later start on this process.
    program.setStandardInputFile(QString());
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError(),
              "<stdin>:1: the row is longer than 65536 bytes (the limit of a row); nothing from here on is read\n");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old results") << "a list that stopped does not replace the results";
}

// A pipe the shell names as /dev/fd/N is read as standard input is, and a
// message quoting the input shows its control characters instead of
// sending them to the terminal.
TEST_F(ProgramWithoutDisplay, BatchReadsPipesAndEscapesWhatItQuotes)
{
    // bash's process substitution hands the program a /dev/fd/N path to a pipe. FOCIMO in the
    // environment carries the program's path, so the command string needs no quoting of it.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FOCIMO", QStringLiteral(FOCIMO_PROGRAM));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    shell.setProcessEnvironment(env);
    // printf makes the ESC and BEL of the list.
    shell.start("bash",
                {"-c",
                 "\"$FOCIMO\" --batch <(printf 'chip,resolution,focal,distance\\n"
                 "1/3,1920x1080,9.8,10\\n1/3,19\\033]0;owned\\a,9.8,10\\n')"});
    ASSERT_TRUE(shell.waitForFinished(60000));
    // Status 1 comes from the second data row. The first row's results are still printed to
    // standard output.
    EXPECT_EQ(shell.exitCode(), 1);
    EXPECT_TRUE(shell.readAllStandardOutput().startsWith("chip,resolution,focal,distance,focal,"));
    const QByteArray error = shell.readAllStandardError();
    // The quoted field must show ESC as \x1b and BEL as \x07. The raw bytes must appear nowhere on
    // standard error.
    EXPECT_TRUE(error.contains(":3: column 2 (resolution): unknown resolution \"19\\x1b]0;owned\\x07\""))
        << error.toStdString();
    EXPECT_FALSE(error.contains('\x1b'));
    EXPECT_FALSE(error.contains('\x07'));
}

// The peak resident size (KiB, as the kernel counted it) of the batch
// reading a list of count rows through a pipe, made as they are written.
long batchPeakKiB(int count)
{
    // The rows are written through a pipe to a child running the program, with its standard output
    // sent to /dev/null. wait4 then returns the child's usage, where Linux gives ru_maxrss in
    // kilobytes. Failure of pipe, fork or wait returns -1.
    int toChild[2];
    if (::pipe(toChild) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // The child closes both original pipe ends after the dup2. If it kept the write end open, the
    // program's standard input would never reach end of file. 127 is the child's exit status when
    // execl fails.
    if (child == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::close(toChild[0]);
        ::close(toChild[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(FOCIMO_PROGRAM, FOCIMO_PROGRAM, "--batch", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    // A program that stops reading makes write fail, not this test die.
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    // Focal lengths run from 4 to 23 and heights from 0 to 6, so the program computes many
    // different cameras rather than one repeated.
    std::string rows = "chip,resolution,focal,distance,height\n";
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        rows += "1/3,1920x1080,";
        rows += std::to_string(4 + i % 20);
        rows += ",10,";
        rows += std::to_string(i % 7);
        rows += '\n';
        // Rows are gathered and written in chunks of just over 60000 bytes, with the rest on the
        // last row. The parent never holds the whole list, and the program reads while rows are
        // still being made.
        if (rows.size() > 60000 || i == count - 1) {
            for (std::size_t at = 0; at < rows.size() && written;) {
                const ssize_t n = ::write(toChild[1], rows.data() + at, rows.size() - at);
                // A write interrupted by a signal (EINTR) is retried. Any other failure or zero
                // return stops all writing, including EPIPE after the program closed its end. That
                // failure is reported once the child is reaped.
                written = n > 0 || (n < 0 && errno == EINTR);
                at += n > 0 ? std::size_t(n) : 0;
            }
            rows.clear();
        }
    }
    ::close(toChild[1]);
    // The previous SIGPIPE handler is restored after the write end is closed, which is what lets
    // the program see end of file.
    std::signal(SIGPIPE, oldPipeHandler);
    int status = 0;
    struct rusage usage { };
    if (::wait4(child, &status, 0, &usage) != child)
        return -1;
    EXPECT_TRUE(written) << "the program stopped reading";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << count << " rows";
    return usage.ru_maxrss;
}

// A list of a million rows through a pipe: the program's memory stays flat
// (its peak is a correctness bound, not a timing). Under AddressSanitizer
// the program carries the sanitizer's own memory, so there only the
// flatness counts: a million rows take no more than ten thousand do.
TEST(BatchMemory, AMillionRowsThroughAPipeStayUnder50MB)
{
    // The 10,000-row peak is the baseline. The million-row peak may exceed it by less than 8 MiB
    // (8 * 1024 KiB), and without AddressSanitizer it must also stay below 50 MiB.
    const long few = batchPeakKiB(10000);
    const long many = batchPeakKiB(1000000);
    ASSERT_GT(few, 0);
    ASSERT_GT(many, 0);
    std::printf("peak resident size of the batch: %ld KiB (10,000 rows: %ld KiB)\n", many, few);
    EXPECT_LT(many - few, 8 * 1024) << "memory grew with the rows";
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(many, 50 * 1024) << "peak resident size in KiB";
#endif
}

// One camera on the command line: the options into the camera, and the
// first problem named with its option.
TEST(OneCamera, OptionsMakeTheCamera)
{
    using lens::CommandLine;
    // 2.8-12 becomes LensSpec{2.8, 12}. A chip name leaves the sensor width empty. --height alone
    // gives a mounting with an object height of 1.7 m and no tilt.
    const CommandLine zoom = lens::ParseCommandLine(
        {"--lens", "2.8-12", "--chip", "1/2.7", "--resolution", "2560x1440", "--height", "4", "--distance", "15"});
    ASSERT_EQ(zoom.action, CommandLine::Camera) << zoom.problem.toStdString();
    EXPECT_EQ(zoom.camera.Sensor.Chip, ccs1_2_7);
    EXPECT_FALSE(zoom.camera.Sensor.WidthMm);
    EXPECT_EQ(zoom.camera.Pixels, (lens::Resolution{2560, 1440}));
    EXPECT_EQ(zoom.camera.Lens, (lens::LensSpec{2.8, 12}));
    EXPECT_EQ(zoom.camera.DistanceM, 15);
    EXPECT_FALSE(zoom.camera.SceneWidthM);
    ASSERT_TRUE(zoom.camera.Mounting);
    EXPECT_EQ(zoom.camera.Mounting->HeightM, 4);
    EXPECT_EQ(zoom.camera.Mounting->ObjectHeightM, 1.7);
    EXPECT_FALSE(zoom.camera.Mounting->TiltDeg);
    EXPECT_FALSE(zoom.json);

    // The --option=value and --option value forms mix freely. Sensor sizes take the place of a
    // chip and --width the place of a lens. An object height of 0 and a negative tilt are
    // accepted.
    const CommandLine datasheet = lens::ParseCommandLine(
        {"--json", "--sensor-width=5.6", "--sensor-height", "3.1", "--resolution=3072x2048", "--width", "7.5",
         "--distance", "30", "--height", "6", "--object-height", "0", "--tilt", "-2.5"});
    ASSERT_EQ(datasheet.action, CommandLine::Camera) << datasheet.problem.toStdString();
    EXPECT_EQ(datasheet.camera.Sensor.WidthMm, 5.6);
    EXPECT_EQ(datasheet.camera.Sensor.HeightMm, 3.1);
    EXPECT_EQ(datasheet.camera.Pixels, (lens::Resolution{3072, 2048}));
    EXPECT_FALSE(datasheet.camera.Lens);
    EXPECT_EQ(datasheet.camera.SceneWidthM, 7.5);
    EXPECT_EQ(datasheet.camera.Mounting->ObjectHeightM, 0);
    EXPECT_EQ(datasheet.camera.Mounting->TiltDeg, -2.5);
    EXPECT_TRUE(datasheet.json);

    // --option=value is taken for a camera list's files too.
    const CommandLine list = lens::ParseCommandLine({"--batch=cams.csv", "--output=out.csv"});
    ASSERT_EQ(list.action, CommandLine::Batch) << list.problem.toStdString();
    EXPECT_EQ(list.input, "cams.csv");
    EXPECT_EQ(list.output, "out.csv");
}

// A door or ceiling camera looks at a person right below it: with a height
// the distance may be 0, without one it keeps its 1 to 999 m.
TEST(OneCamera, ADistanceOf0GoesWithAHeight)
{
    // The base camera has no distance. The cases add distance and height in either order, within
    // range and just outside it.
    const QStringList camera = {"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4"};
    const struct {
        QStringList more;
        const char* problem; // empty: a camera
    } cases[] = {
        {{"--distance", "0", "--height", "2.5"}, ""},
        {{"--height", "2.5", "--distance", "0"}, ""},
        {{"--distance", "0", "--height", "2.5", "--object-height", "0"}, ""},
        {{"--distance", "-0.1", "--height", "2.5"}, "--distance: \"-0.1\" is outside 0 to 999 m"},
        {{"--distance", "1000", "--height", "2.5"}, "--distance: \"1000\" is outside 0 to 999 m"},
        {{"--distance", "0"}, "--distance: \"0\" is outside 1 to 999 m"},
        {{"--distance", "0.99"}, "--distance: \"0.99\" is outside 1 to 999 m"},
    };
    for (const auto& c : cases) {
        const lens::CommandLine command = lens::ParseCommandLine(camera + c.more);
        SCOPED_TRACE(c.more.join(' ').toStdString());
        EXPECT_EQ(command.problem.toStdString(), c.problem);
        // An empty problem marks a case that must give a camera with distance 0, and
        // lens::Evaluate must accept it.
        if (*c.problem == 0) {
            ASSERT_EQ(command.action, lens::CommandLine::Camera);
            EXPECT_EQ(command.camera.DistanceM, 0);
            EXPECT_TRUE(lens::Evaluate(command.camera).Ok());
        }
    }
}

TEST(OneCamera, WrongUsageNamesTheOption)
{
    // with() appends to a complete camera, so in those cases the appended options are the only
    // fault. The other cases spell out every argument, leaving out or changing one option. Each
    // must give Wrong with exactly that text.
    const QStringList camera = {"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4", "--distance", "10"};
    const auto with = [&](const QStringList& more) { return camera + more; };
    const struct {
        QStringList arguments;
        const char* problem;
    } cases[] = {
        {{"--lens", "4", "--resolution", "1920x1080", "--distance", "10"}, "one camera needs --chip or --sensor-width"},
        {with({"--sensor-width", "5.6"}), "--chip and --sensor-width: give one of them"},
        {{"--chip", "1/9", "--resolution", "1920x1080", "--lens", "4", "--distance", "10"},
         "--chip: unknown chip size \"1/9\""},
        {{"--sensor-width", "0", "--resolution", "1920x1080", "--lens", "4", "--distance", "10"},
         "--sensor-width: \"0\" is outside 0.1 to 100 mm"},
        {with({"--sensor-height", "3"}), "--sensor-height goes with --sensor-width"},
        {{"--chip", "1/3", "--lens", "4", "--distance", "10"}, "one camera needs --resolution"},
        {{"--chip", "1/3", "--resolution", "1920x20001", "--lens", "4", "--distance", "10"},
         "--resolution: \"1920x20001\": a resolution has 16 to 20000 pixels across and down"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--distance", "10"}, "one camera needs --lens or --width"},
        {with({"--width", "5"}), "--lens and --width: give one of them"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--lens", "2.8-", "--distance", "10"},
         "--lens: \"2.8-\" is no lens: write one focal length, such as 4, or a range, such as 2.8-12"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--width", "101", "--distance", "10"},
         "--width: \"101\" is outside 1 to 100 m"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4"}, "one camera needs --distance"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4", "--distance", "0.5"},
         "--distance: \"0.5\" is outside 1 to 999 m"},
        {{"--chip", "1/3", "--resolution", "1920x1080", "--lens", "4", "--distance", "1,5"},
         "--distance: \"1,5\" is not a number: the decimal mark is the dot, and thousands are not separated"},
        {with({"--height", "1000"}), "--height: \"1000\" is outside 0 to 999 m"},
        {with({"--height", "4", "--object-height", "x"}), "--object-height: \"x\" is not a number"},
        {with({"--height", "4", "--tilt", "200"}), "--tilt: \"200\" is outside -90 to 180 degrees"},
        {with({"--tilt", "20"}), "--tilt goes with --height"},
        {with({"--object-height", "1"}), "--object-height goes with --height"},
        {with({"--lens", "6"}), "--lens is given twice"},
        {with({"--height"}), "--height needs a value"},
        {with({"--batch", "cams.csv"}),
         "--batch computes a camera list, the other options one camera: give one or the other"},
        {with({"-o", "out.txt"}), "-o is only for --batch and --report"},
        {{"--json"}, "--json is only for one camera (--lens or --width, with --distance)"},
        {with({"--zoom", "2"}), "unknown option --zoom"},
    };
    for (const auto& c : cases) {
        const lens::CommandLine line = lens::ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, lens::CommandLine::Wrong) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.problem.toStdString(), c.problem) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(ProgramWithoutDisplay, OneCameraAsATableAndAsJson)
{
    // The same camera is built twice, once as arguments and once as a CameraSpec. The program's
    // output must equal CameraTable and CameraJson for that spec byte for byte.
    const QStringList gate = {"--lens",    "2.8-12",   "--chip", "1/2.7",      "--resolution",
                              "2560x1440", "--height", "4",      "--distance", "15"};
    lens::CameraSpec spec;
    spec.Sensor.Chip = ccs1_2_7;
    spec.Pixels = {2560, 1440};
    spec.Lens = lens::LensSpec{2.8, 12};
    spec.DistanceM = 15;
    spec.Mounting = lens::MountingSpec{4, 1.7, {}};
    const lens::CameraView view = lens::Evaluate(spec);

    start(gate);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError(), "");
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), lens::CameraTable(spec, view));

    start(gate + QStringList{"--json"});
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), lens::CameraJson(spec, view));

    // A wrong camera option gives status 2, the problem prefixed with "focimo: ", and the --help
    // hint on its own line.
    start({"--chip", "1/9", "--resolution", "1920x1080", "--width", "5", "--distance", "10"});
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_EQ(program.readAllStandardError(), "focimo: --chip: unknown chip size \"1/9\"\nTry 'focimo --help'.\n");
    EXPECT_EQ(program.readAllStandardOutput(), "");

    start({"--help"});
    const QByteArray help = program.readAllStandardOutput();
    // The help must list each one-camera option with its placeholder, and also the words
    // sensor_width and object_height.
    for (const char* option : {"--chip <size>", "--sensor-width <mm>", "--sensor-height <mm>", "--resolution <WxH>",
                               "--lens <mm>", "--width <m>", "--distance <m>", "--height <m>", "--object-height <m>",
                               "--tilt <degrees>", "--json", "sensor_width", "object_height"})
        EXPECT_TRUE(help.contains(option)) << option;
}

} // namespace

// --report takes a project file and needs -o; it goes with no other action.
TEST(ReportOption, TakesAProjectAndAnOutputAndNothingElse)
{
    // --report=file works like --report file. "-" after -o is taken as given and kept as the
    // output name.
    const lens::CommandLine report = lens::ParseCommandLine({"--report=site.focimo-plan.json", "-o", "-"});
    EXPECT_EQ(report.action, lens::CommandLine::Report) << report.problem.toStdString();
    EXPECT_EQ(report.input, "site.focimo-plan.json");
    EXPECT_EQ(report.output, "-");
    const struct {
        QStringList arguments;
        std::string problem;
    } cases[] = {
        {{"--report"}, "--report needs a project file"},
        {{"--report", "a.json"}, "--report needs -o <file.pdf> (\"-\" for standard output)"},
        {{"--report", "a.json", "--report", "b.json", "-o", "-"}, "--report is given twice"},
        {{"--report", "a.json", "--plan"}, "--report and --plan: give one of them"},
        {{"--plan", "--report", "a.json"}, "--report and --plan: give one of them"},
        {{"--batch", "a.csv", "--report", "a.json"}, "--report and --batch: give one of them"},
        {{"--report", "a.json", "-o", "a.pdf", "--lens", "4"},
         "--report writes a plan's report, the other options compute one camera: give one or the other"},
    };
    // Each case must give Wrong with exactly its problem text. A second action is named against
    // --report whichever side of it stands.
    for (const auto& c : cases) {
        const lens::CommandLine line = lens::ParseCommandLine(c.arguments);
        EXPECT_EQ(line.action, lens::CommandLine::Wrong) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.problem.toStdString(), c.problem) << c.arguments.join(' ').toStdString();
    }
}
