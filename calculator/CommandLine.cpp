/*
 * Parses the program's arguments into a CommandLine value and runs the actions that need no
 * window: help, version, one camera's figures, a camera-list batch, a plan's zone coverage and a
 * plan's PDF report. ParseCommandLine walks the arguments once and records the action, the input
 * and output names and the raw single-camera options. It turns any conflict into the Wrong action
 * with a problem text, and only at the end does readCamera check the camera options and fill the
 * spec. RunCommandLine then dispatches on the action and returns the exit status; for Window and
 * Plan it does nothing, so the caller opens the window. RunReport needs a QApplication created
 * first, and MissingDisplay lets the caller check for a display before starting one.
 */
#include "calculator/CommandLine.h"

#include "lens/BatchCalculator.h"
#include "lens/CameraReport.h"
#include "lens/LensText.h"
#include "planner/model/ProjectFile.h"
#include "planner/site/ProjectSite.h"
#include "planner/window/PlannerForm.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/CommandLineTool.h"
#include "platform/shell/RegularFile.h"
#include "translation/LanguageSelection.h"
#include "utilities/EscapeText.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

namespace lens {

namespace {

// The text --help prints, kept as a raw string so its quotes and layout stay as written; when an
// option, a range or an exit status changes in the code below, this text has to change with it.
constexpr const char* Usage = R"(Usage: focimo [--help | --version]
       focimo [--plan] [<project.focimo-plan.json>]
       focimo --batch <cameras.csv> [-o <results.csv>]
       focimo --report <project.focimo-plan.json> -o <report.pdf>
       focimo --coverage <project.focimo-plan.json> [--json]
       focimo --resolution <WxH> (--chip <size> | --sensor-width <mm>)
              (--lens <mm> | --width <m>) --distance <m> [--height <m>] [--json]

Without options, opens the lens calculator.

  --plan [<file>]  opens the camera plan window: a project of many cameras
                   with their drawings and a PDF report, new or read from a
                   project file (its format: project-format.md in
                   /usr/share/doc/focimo, or <prefix>/share/doc/focimo where
                   installed elsewhere). A file that cannot be read is named
                   with the reason, and the window opens with a new plan. A
                   file whose name ends in .focimo-plan.json opens so without
                   --plan too.

  --batch <file>   computes a camera list: a CSV file (separated by commas,
                   semicolons or tabs; UTF-8 or UTF-16) whose header names the
                   columns chip (e.g. 1/3"), resolution (e.g. 1920x1080) and
                   two of distance (m, 1 to 999; 0 to 999 with a height),
                   width (m, 1 to 100) and
                   focal (mm), or all three with each row filling two. Each
                   row is written again with focal, distance, width, angle,
                   density and the ratings group, person, face, details and
                   plate (green, yellow or red) added; a zoom range in focal
                   (2.8-12) gives a row for each end. "-" reads standard
                   input. The results end their lines as the file's header
                   line ends: CR LF after CR LF, else LF.
                   Optional columns: height, object_height and tilt (where the
                   camera hangs, as the options below), sensor_width and
                   sensor_height (mm, instead of chip). A list with any of
                   them also gets vangle, scene_height, slant, tilt, blind,
                   far, detect, observe, recognise and identify; slant, tilt,
                   blind and far are empty in rows without a height.
                   The list is read a row at a time: a row (a line, or the
                   lines of a quoted field) may hold 64 KiB, a field 4 KiB
                   (longer fails its row), the whole list 1 GiB; a longer row
                   or list stops the reading there, named with its line. A
                   pipe named as /dev/fd/N (the shell's <(...) gives one) is
                   read as standard input is; other FIFOs and devices are
                   refused.
  -o <file>        where the results go ("-", the default: standard output);
                   the file is replaced only when the list was read to its
                   end.

  --report <file>  writes the PDF report of a camera plan's project file to
                   the file of -o ("-": standard output), without a window
                   and without a display: the report the plan window makes,
                   in the language the program shows. Exit status 0 when
                   written, 1 when the PDF could not be written, 2 when the
                   project file cannot be read (named with the reason).

  --coverage <file>
                   prints how much of each zone of a camera plan's site plan
                   each DORI level reaches (detect, observe, recognise,
                   identify: the share of the zone's area where some placed
                   camera sees a standing person at that level or better, in
                   view and not behind a wall), a line a zone; with --json as
                   {"zones": [{"name", "level", "area_m2", "percent": {...}}]}.
                   Exit status 0 when every zone reaches its own level all
                   over, 1 when one falls short, 2 when the project file
                   cannot be read (named with the reason).

One camera, answered as a table (a column per end of a zoom lens):
  --chip <size>          the chip size as the calculator lists it, e.g. 1/2.7
  --sensor-width <mm>    instead of --chip: a datasheet's sensor width
                         (0.1 to 100)
  --sensor-height <mm>   with --sensor-width: its height (default: from the
                         resolution)
  --resolution <WxH>     pixels across and down, e.g. 2560x1440 (16 to 20000)
  --lens <mm>            the lens: a focal length (4) or a zoom range (2.8-12)
  --width <m>            instead of --lens: the scene width wanted (1 to 100);
                         the table gives the focal length it needs
  --distance <m>         the horizontal distance from the camera's mast to the
                         object (1 to 999; with --height 0 to 999: an object
                         right below the camera)
  --height <m>           the camera's height above the ground (0 to 999); the
                         results then belong to the slant distance
  --object-height <m>    with --height: the height looked at (0 to 999;
                         default 1.7, a standing person's head)
  --tilt <degrees>       with --height: below the horizontal (-90 to 180;
                         default: aimed at the object)
  --json                 the same as JSON, every number at full precision
The table gives the focal length, distance, slant distance, scene width and
height, horizontal and vertical angle, pixel density and the five ratings;
with --height the tilt, where the blind zone under the camera ends and the
far edge of the view on the ground ("horizon" where the view reaches it);
the distances up to which a person is detected (25 pix/m), observed (62.5),
recognised (125) and identified (250), "none" where never, and the focal
lengths these need at the distance. Numbers are written with a dot.

  --version        the program's version.
  --help           this text.

Exit status: 0 done, 1 some rows failed, a file could not be read or written
or the camera could not be computed (each problem named on standard error),
2 wrong usage.
)";

// The toolkit's options that take the next argument as their value.
bool takesValue(const QString& option)
{
    // Built once on first use; ParseCommandLine skips the argument after any of these, so in
    // "-style Fusion" the word Fusion is not taken for a project file or reported as a stray
    // argument.
    static const QStringList withValue = {
        "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
        "-qwindowicon", "-qwindowtitle",       "-title",         "-name",   "-session",         "-display",
        "-style",       "-stylesheet",         "-visual"};
    // An exact, case-sensitive match, so "-style=Fusion" is not listed and is skipped as one
    // argument with no value after it.
    return withValue.contains(option);
}

// Messages quote names and contents of files (a plan's texts, say): their
// control characters are shown, never sent to the terminal.
void printError(const QString& text)
{
    // Each message gets the "focimo: " prefix and a newline, and is converted to the local 8-bit
    // encoding only after escaping.
    std::fprintf(stderr, "focimo: %s\n", textescape::EscapeControls(text).toLocal8Bit().constData());
}

// The results replace the output file whole, or not at all.
bool writeOutput(const QString& name, const std::string& data)
{
    // "-" names standard output, for results as for the report.
    if (name == u"-") {
        // Said once, with the reason, here or when the program ends.
        std::fwrite(data.data(), 1, data.size(), stdout);
        // The data counts as written only when FinishStandardOutput gives back the 0 it was
        // passed.
        return shell::FinishStandardOutput("focimo", 0) == 0;
    }
    QString why;
    // The bytes are handed over as a view of the string; why receives the reason when the
    // replacement fails.
    if (!shell::ReplaceFile(name, QByteArrayView(data.data(), qsizetype(data.size())), &why)) {
        printError(QStringLiteral("cannot write %1: %2").arg(name, why));
        return false;
    }
    return true;
}

// The camera list is read and written a row at a time, within the limits
// of BatchLimits (--help and the README name them). The output file is
// replaced whole at the end, or not at all: a list that is unusable or
// stops at a limit leaves it as it was.
int runBatchStreams(const CommandLine& command)
{
    // "-" reads descriptor 0, which is left open at the end; any other name is opened here and
    // closed on every path out of this function.
    const bool fromStdin = command.input == u"-";
    QString why;
    // A negative descriptor means the open failed, with the reason left in why.
    const int in = fromStdin ? STDIN_FILENO : shell::OpenRegularFileOrStream(command.input, &why);
    if (in < 0) {
        printError(QStringLiteral("cannot read %1: %2").arg(command.input, why));
        return 1;
    }
    // RunBatch pulls its bytes through this source: a read interrupted by a signal (EINTR) is
    // retried, 0 marks the end, and a negative count comes back with the strerror text in error.
    const ByteSource source = [in](char* buffer, std::size_t size, std::string& error) -> std::int64_t {
        for (;;) {
            const ssize_t n = ::read(in, buffer, size);
            if (n >= 0 || errno != EINTR) {
                if (n < 0)
                    error = std::strerror(errno);
                return n;
            }
        }
    };
    // When results go to a file, they go to an AtomicFile opened before any input is read, so a
    // target that cannot be written fails before the list is processed.
    const bool toStdout = command.output == u"-";
    std::optional<shell::AtomicFile> file;
    // Stays true while every piece has gone out; after the first failed write, later pieces are
    // dropped instead of being written past a gap.
    bool written = true;
    if (!toStdout) {
        QString target;
        // The || stops at a failed PrepareReplacement, so file is still empty there and why holds
        // the reason; a failed Open leaves file set and its ErrorString gives the reason.
        if (!shell::PrepareReplacement(command.output, target, &why) || !file.emplace(target).Open()) {
            printError(QStringLiteral("cannot write %1: %2").arg(command.output, file ? file->ErrorString() : why));
            if (!fromStdin)
                ::close(in);
            return 1;
        }
    }
    // Called by RunBatch for each piece of output, header and rows alike, in order.
    const auto write = [&](std::string_view piece) {
        if (!written)
            return;
        // fwrite returns the count of bytes written, so a short write counts as a failure.
        written = toStdout ? std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size() :
                             file->Write(QByteArrayView(piece.data(), qsizetype(piece.size())));
    };
    // The name RunBatch puts in its messages, e.g. "<stdin>" when reading standard input.
    const std::string sourceName = fromStdin ? std::string("<stdin>") : command.input.toStdString();
    // Each message line RunBatch reports goes to standard error as it comes; the summary then says
    // whether the list was unusable, stopped at a limit, and how many rows failed.
    const BatchSummary summary = RunBatch(source, write, sourceName,
                                          [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    // Closed once the list has been read, before the results are committed.
    if (!fromStdin)
        ::close(in);
    // Standard output is flushed so that a failure still held in the buffer is seen here;
    // FinishStandardOutput is then given 1 to report the loss.
    if (toStdout) {
        // Lost results are told once, as by every tool of the package.
        if (!written || std::fflush(stdout) != 0 || std::ferror(stdout))
            return shell::FinishStandardOutput("focimo", 1);
    } else if (summary.unusable || summary.stopped) {
        return 1; // the old file stays
    } else if (!written || !file->Commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(command.output, file->ErrorString()));
        return 1;
    }
    // Rows that failed still leave their results in the output: a list of 10 rows with 2 failing
    // is committed whole and the exit status is 1. On standard output, an unusable or stopped list
    // also gives 1, after the rows already printed.
    return summary.unusable || summary.stopped || summary.failed > 0 ? 1 : 0;
}

// The options of the single-camera mode, used as keys of the map ParseCommandLine fills and
// readCamera reads.
enum class CameraOption {
    Chip,
    SensorWidth,
    SensorHeight,
    Resolution,
    Lens,
    Width,
    Distance,
    Height,
    ObjectHeight,
    Tilt,
};

// Links an option to how it is spelled on the command line.
struct CameraOptionName {
    CameraOption option;
    const char* name;
};
// Both lookups below scan this table, so a new option needs an enumerator and a row here.
constexpr CameraOptionName CameraOptions[] = {
    {CameraOption::Chip, "--chip"},
    {CameraOption::SensorWidth, "--sensor-width"},
    {CameraOption::SensorHeight, "--sensor-height"},
    {CameraOption::Resolution, "--resolution"},
    {CameraOption::Lens, "--lens"},
    {CameraOption::Width, "--width"},
    {CameraOption::Distance, "--distance"},
    {CameraOption::Height, "--height"},
    {CameraOption::ObjectHeight, "--object-height"},
    {CameraOption::Tilt, "--tilt"},
};

// An exact match against the table; "--chip=1/3" only matches once ParseCommandLine has split off
// the value.
std::optional<CameraOption> cameraOption(const QString& argument)
{
    for (const CameraOptionName& o : CameraOptions) {
        if (argument == QLatin1String(o.name))
            return o.option;
    }
    return std::nullopt;
}

// The reverse lookup, used to name the option in messages; an enumerator without a row gives an
// empty name.
std::string optionName(CameraOption option)
{
    for (const CameraOptionName& o : CameraOptions) {
        if (o.option == option)
            return o.name;
    }
    return {};
}

// The camera of the options, checked as camera lists check their columns;
// the first problem found, naming its option, or empty.
std::string readCamera(const std::map<CameraOption, std::string>& options, CameraSpec& spec)
{
    // Only whether an option was given counts here; its text is checked where it is used.
    const auto has = [&](CameraOption o) { return options.count(o) > 0; };
    std::string problem;
    // Stores "<option>: <reason>" in problem and returns it, so the checks below can write return
    // fail(...) directly.
    const auto fail = [&](CameraOption o, const std::string& why) {
        problem = optionName(o) + ": " + why;
        return problem;
    };
    // A number of an option within its range.
    const auto number = [&](CameraOption o, Limits limits, const char* unit) -> std::optional<double> {
        std::string why;
        const auto v = ParseNumber(options.at(o), why);
        if (!v) {
            fail(o, why);
            return std::nullopt;
        }
        if (!limits.Contains(*v)) {
            fail(o, Quoted(Trimmed(options.at(o))) + " is outside " + RangeText(limits, unit));
            return std::nullopt;
        }
        return v;
    };

    // The two are equal when both are given or neither is, and exactly one of them is required.
    if (has(CameraOption::Chip) == has(CameraOption::SensorWidth)) {
        return has(CameraOption::Chip) ? "--chip and --sensor-width: give one of them" :
                                         "one camera needs --chip or --sensor-width";
    }
    if (has(CameraOption::SensorHeight) && !has(CameraOption::SensorWidth))
        return "--sensor-height goes with --sensor-width";
    // A known chip size sets the sensor; otherwise the sensor is given in millimetres.
    if (has(CameraOption::Chip)) {
        const auto chip = ParseChipSize(options.at(CameraOption::Chip));
        if (!chip)
            return fail(CameraOption::Chip, "unknown chip size " + Quoted(Trimmed(options.at(CameraOption::Chip))));
        spec.Sensor.Chip = *chip;
    } else {
        // The assignment inside the condition stores the parsed width; an empty result means
        // number has already filled problem.
        if (!(spec.Sensor.WidthMm = number(CameraOption::SensorWidth, SensorLimits, "mm")))
            return problem;
        // Without --sensor-height the height stays unset in the spec.
        if (has(CameraOption::SensorHeight)
            && !(spec.Sensor.HeightMm = number(CameraOption::SensorHeight, SensorLimits, "mm")))
            return problem;
    }
    // The resolution is required whichever way the sensor was given.
    if (!has(CameraOption::Resolution))
        return "one camera needs --resolution";
    std::string why;
    const auto pixels = ParseResolution(options.at(CameraOption::Resolution), why);
    if (!pixels)
        return fail(CameraOption::Resolution, why);
    spec.Pixels = *pixels;
    // As with the sensor, exactly one of the lens and the wanted scene width is required.
    if (has(CameraOption::Lens) == has(CameraOption::Width)) {
        return has(CameraOption::Lens) ? "--lens and --width: give one of them" : "one camera needs --lens or --width";
    }
    if (has(CameraOption::Lens)) {
        const auto lens = ParseLens(options.at(CameraOption::Lens), why);
        if (!lens)
            return fail(CameraOption::Lens, why);
        spec.Lens = *lens;
    } else if (!(spec.SceneWidthM = number(CameraOption::Width, SceneWidthLimits, "m"))) {
        return problem;
    }
    if (!has(CameraOption::Distance))
        return "one camera needs --distance";
    // With a height the object may lie right below the camera.
    if (!(spec.DistanceM = number(CameraOption::Distance, DistanceLimitsFor(has(CameraOption::Height)), "m")))
        return problem;
    // Both options are refused without --height before any mounting is created.
    for (const CameraOption o : {CameraOption::ObjectHeight, CameraOption::Tilt}) {
        if (has(o) && !has(CameraOption::Height))
            return optionName(o) + " goes with --height";
    }
    // The mounting is created before its height is checked; when a problem comes back, the caller
    // turns the result into the Wrong action and never uses the spec.
    if (has(CameraOption::Height)) {
        MountingSpec& m = spec.Mounting.emplace();
        const auto height = number(CameraOption::Height, HeightLimits, "m");
        if (!height)
            return problem;
        m.HeightM = *height;
        // Without --object-height, ObjectHeightM keeps the value MountingSpec starts with.
        if (has(CameraOption::ObjectHeight)) {
            const auto object = number(CameraOption::ObjectHeight, HeightLimits, "m");
            if (!object)
                return problem;
            m.ObjectHeightM = *object;
        }
        // Tilt is optional and stays unset when not given.
        if (has(CameraOption::Tilt) && !(m.TiltDeg = number(CameraOption::Tilt, TiltLimits, "degrees")))
            return problem;
    }
    // An empty text means every option was accepted and spec is complete.
    return {};
}

// Evaluates the camera readCamera has filled and prints it as a table or as JSON; exit 1 when the
// camera cannot be computed or the output cannot be written.
int runCamera(const CommandLine& command)
{
    const CameraView view = Evaluate(command.camera);
    if (!view.Ok()) {
        // The problem code is turned into its message text, from UTF-8.
        printError(QString::fromUtf8(ProblemText(view.Problem).data(), qsizetype(ProblemText(view.Problem).size())));
        return 1;
    }
    const std::string text = command.json ? CameraJson(command.camera, view) : CameraTable(command.camera, view);
    // Goes through writeOutput with "-", so a failed write to standard output gives status 1.
    return writeOutput(QStringLiteral("-"), text) ? 0 : 1;
}

// The zones of a project's site plan: 0 all reach their level, 1 one falls
// short, 2 the file cannot be read.
int runCoverage(const CommandLine& command)
{
    // A project that cannot be read returns 2, before any zone is measured.
    planner::PlanProject project;
    QString why;
    if (!planner::ReadProjectFile(command.input, project, &why)) {
        printError(QStringLiteral("cannot read the camera plan %1: %2").arg(command.input, why));
        return 2;
    }
    // One result for each zone of the site plan, each giving the share of its area each level
    // reaches.
    const std::vector<planner::ZoneResult> zones = planner::ProjectCoverage(project);
    // The JSON form comes as bytes already; the text form is converted to UTF-8.
    const QByteArray text = command.json ? planner::CoverageJson(zones) : planner::CoverageText(zones).toUtf8();
    if (!writeOutput(QStringLiteral("-"), text.toStdString()))
        return 2;
    // 1 as soon as any zone falls short of its own level.
    return planner::AllZonesMet(zones) ? 0 : 1;
}

} // namespace

// A single pass over the arguments: each problem stops the loop at once, so only the first is
// reported, and the checks after the loop combine the options. Example: "--chip 1/3 --resolution
// 1920x1080 --lens 4 --distance 10" collects four camera options, and readCamera then turns the
// action into Camera.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    // Tracked apart from c.output, so that giving -o is known even when its value is "-".
    bool haveOutput = false;
    // Camera options are only collected in the loop; they are checked after it, so a conflict with
    // an action is reported before any bad value.
    std::map<CameraOption, std::string> camera;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString a = arguments[i];
        // --option=value as well as --option value.
        std::optional<QString> attached;
        // Only a "--" option with a name before the '=' is split, and only one that takes a value:
        // "--distance=12" becomes "--distance" with "12" attached, while "--json=1" stays whole
        // and is reported as an unknown option.
        if (const qsizetype equals = a.indexOf(u'='); a.startsWith(u"--") && equals > 2) {
            const QString name = a.left(equals);
            if (cameraOption(name) || name == u"--batch" || name == u"--output" || name == u"--plan"
                || name == u"--report" || name == u"--coverage") {
                attached = a.mid(equals + 1);
                a = a.left(equals);
            }
        }
        // An attached value comes first; otherwise the next argument is taken even when it starts
        // with '-', so "--tilt -10" gives the tilt -10.
        auto value = [&](QString& into, const char* what) {
            if (attached) {
                into = *attached;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                c.problem = QStringLiteral("%1 needs %2").arg(a, QString::fromLatin1(what));
                return false;
            }
            into = arguments[++i];
            return true;
        };
        // Help and version return at once, so later arguments are not checked at all.
        if (a == u"--help" || a == u"-h") {
            c.action = CommandLine::Help;
            return c;
        }
        if (a == u"--version") {
            c.action = CommandLine::Version;
            return c;
        }
        // --batch excludes every other action and may be given only once.
        if (a == u"--batch") {
            if (c.action == CommandLine::Coverage) {
                c.problem = QStringLiteral("--coverage and --batch: give one of them");
                break;
            }
            if (c.action == CommandLine::Batch) {
                c.problem = QStringLiteral("--batch is given twice");
                break;
            }
            if (c.action == CommandLine::Plan) {
                c.problem = QStringLiteral("--plan and --batch: give one of them");
                break;
            }
            if (c.action == CommandLine::Report) {
                c.problem = QStringLiteral("--report and --batch: give one of them");
                break;
            }
            if (!value(c.input, "a file name"))
                break;
            c.action = CommandLine::Batch;
        } else if (a == u"--coverage") {
            // Any action already set conflicts; the message names which one.
            if (c.action != CommandLine::Window) {
                c.problem = c.action == CommandLine::Coverage ?
                    QStringLiteral("--coverage is given twice") :
                    QStringLiteral("--coverage and --%1: give one of them")
                        .arg(c.action == CommandLine::Batch    ? QStringLiteral("batch") :
                                 c.action == CommandLine::Plan ? QStringLiteral("plan") :
                                                                 QStringLiteral("report"));
                break;
            }
            if (!value(c.input, "a project file"))
                break;
            c.action = CommandLine::Coverage;
        } else if (a == u"--report") {
            // --report excludes every other action and may be given only once.
            if (c.action == CommandLine::Coverage) {
                c.problem = QStringLiteral("--coverage and --report: give one of them");
                break;
            }
            if (c.action == CommandLine::Report) {
                c.problem = QStringLiteral("--report is given twice");
                break;
            }
            if (c.action == CommandLine::Batch || c.action == CommandLine::Plan) {
                c.problem = QStringLiteral("--report and %1: give one of them")
                                .arg(c.action == CommandLine::Batch ? QStringLiteral("--batch") :
                                                                      QStringLiteral("--plan"));
                break;
            }
            if (!value(c.input, "a project file"))
                break;
            c.action = CommandLine::Report;
        } else if (a == u"--plan") {
            // --plan excludes every other action and may be given only once.
            if (c.action == CommandLine::Coverage) {
                c.problem = QStringLiteral("--coverage and --plan: give one of them");
                break;
            }
            if (c.action == CommandLine::Plan) {
                c.problem = QStringLiteral("--plan is given twice");
                break;
            }
            if (c.action == CommandLine::Batch) {
                c.problem = QStringLiteral("--plan and --batch: give one of them");
                break;
            }
            if (c.action == CommandLine::Report) {
                c.problem = QStringLiteral("--report and --plan: give one of them");
                break;
            }
            // Set before the file is looked for, so a bare .focimo-plan.json argument later on no
            // longer counts as the plan file and is reported.
            c.action = CommandLine::Plan;
            // The project file is optional: the next argument, unless it is
            // an option.
            if (attached)
                c.input = *attached;
            else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-'))
                c.input = arguments[++i];
        } else if (a == u"-o" || a == u"--output") {
            // -o may come before or after the action it belongs to, and a later -o replaces an
            // earlier one.
            if (!value(c.output, "a file name"))
                break;
            haveOutput = true;
        } else if (const auto option = cameraOption(a)) {
            // A camera option given twice is refused rather than letting the last one win.
            if (camera.count(*option)) {
                c.problem = QStringLiteral("%1 is given twice").arg(a);
                break;
            }
            QString text;
            if (!value(text, "a value"))
                break;
            // Kept as text; readCamera parses it after the loop.
            camera[*option] = text.toStdString();
        } else if (a == u"--json") {
            // Accepted here; whether --json fits the rest is decided after the loop.
            c.json = true;
        } else if (a.startsWith(u"--")) {
            // A "--" option no branch above knows.
            c.problem = QStringLiteral("unknown option %1").arg(a);
            break;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // The toolkit's own option, with its value.
            if (takesValue(a))
                ++i;
        } else if (c.action == CommandLine::Window && c.input.isEmpty()
                   && a.endsWith(QLatin1String(".focimo-plan.json"), Qt::CaseInsensitive)) {
            // A project file alone, as the file manager passes it: the plan.
            c.action = CommandLine::Plan;
            c.input = a;
        } else {
            // Any other bare argument, named with the commands that would use it.
            c.problem = QStringLiteral("%1: the calculator opens no file; to compute a camera list, run "
                                       "focimo --batch %1; to open a camera plan, focimo --plan %1")
                            .arg(a);
            break;
        }
    }
    // Coverage returns early: it takes --json itself, but it takes no camera options and no -o.
    if (c.problem.isEmpty() && c.action == CommandLine::Coverage) {
        if (!camera.empty())
            c.problem = QStringLiteral("--coverage measures a plan's zones, the other options compute one camera: give "
                                       "one or the other");
        else if (haveOutput)
            c.problem = QStringLiteral("-o is only for --batch and --report");
        if (!c.problem.isEmpty())
            c.action = CommandLine::Wrong;
        return c;
    }
    // -o means nothing to the window, the plan or one camera.
    if (c.problem.isEmpty() && haveOutput && c.action != CommandLine::Batch && c.action != CommandLine::Report)
        c.problem = QStringLiteral("-o is only for --batch and --report");
    // A PDF written to a terminal by default helps nobody.
    if (c.problem.isEmpty() && c.action == CommandLine::Report && !haveOutput)
        c.problem = QStringLiteral("--report needs -o <file.pdf> (\"-\" for standard output)");
    // Camera options or --json with an action conflict with it; --json alone has nothing to
    // format; otherwise readCamera decides, and only a camera it accepts selects the Camera
    // action.
    if (c.problem.isEmpty() && (!camera.empty() || c.json)) {
        if (c.action == CommandLine::Batch)
            c.problem = QStringLiteral("--batch computes a camera list, the other options one camera: give one or "
                                       "the other");
        else if (c.action == CommandLine::Plan)
            c.problem = QStringLiteral("--plan opens the plan window, the other options compute one camera: give one "
                                       "or the other");
        else if (c.action == CommandLine::Report)
            c.problem = QStringLiteral("--report writes a plan's report, the other options compute one camera: give "
                                       "one or the other");
        else if (camera.empty())
            c.problem = QStringLiteral("--json is only for one camera (--lens or --width, with --distance)");
        else if (const std::string problem = readCamera(camera, c.camera); !problem.empty())
            c.problem = QString::fromStdString(problem);
        else
            c.action = CommandLine::Camera;
    }
    // Any problem turns into the Wrong action, which RunCommandLine reports with exit status 2.
    if (!c.problem.isEmpty())
        c.action = CommandLine::Wrong;
    return c;
}

// Empty when a display can be used or a platform was chosen explicitly; otherwise the reason why
// no window can open.
QString MissingDisplay(const QStringList& arguments)
{
    // A platform set in the environment, such as offscreen, needs no display variables.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QString();
    // "-platform" counts only when a value follows it, hence i + 1 < size; the "-platform=x" form
    // is not matched.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"-platform")
            return QString();
    }
    // Either an X11 or a Wayland display is enough.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

// Returns the exit status of the action; Batch leaves the switch and runs after it.
int RunCommandLine(const CommandLine& command)
{
    switch (command.action) {
    // The windows are opened by the caller, so nothing is done here.
    case CommandLine::Window:
    case CommandLine::Plan:
        return 0;
    // RunReport needs a running QApplication.
    case CommandLine::Report:
        return RunReport(command);
    case CommandLine::Help:
        // Help goes to standard output with status 0.
        std::fputs(Usage, stdout);
        return 0;
    case CommandLine::Version:
        // The package's version, as every tool of the package tells it; the
        // executable's own record says it in four parts (shell::VersionNote).
        std::printf("focimo %s\n", shell::PackageVersion());
        return 0;
    // A problem found while parsing: the message and a hint go to standard error, and the status
    // is 2.
    case CommandLine::Wrong:
        printError(command.problem);
        std::fputs("Try 'focimo --help'.\n", stderr);
        return 2;
    case CommandLine::Camera:
        return runCamera(command);
    case CommandLine::Coverage:
        return runCoverage(command);
    case CommandLine::Batch:
        break;
    }

    return runBatchStreams(command);
}

// Reads the project, builds its report through a hidden planner form and writes the PDF: 0 when
// written, 1 when no QApplication runs, the PDF is empty or cannot be written, 2 when the project
// cannot be read.
int RunReport(const CommandLine& command)
{
    // A plain QCoreApplication is not enough: qobject_cast finds no QApplication, and the form
    // would need one.
    if (QCoreApplication::instance() == nullptr
        || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        printError(QStringLiteral("--report needs the toolkit's fonts: no application was started"));
        return 1;
    }
    planner::PlanProject project;
    QString why;
    // Read before the form is built, so an unreadable project returns without creating any widget.
    if (!planner::ReadProjectFile(command.input, project, &why)) {
        printError(QStringLiteral("cannot read the camera plan %1: %2").arg(command.input, why));
        return 2;
    }
    // The window, never shown, builds the report: the same texts, style,
    // branding and language as when the planner writes it.
    TPlannerForm form;
    // The number locale and the languages are applied before the project is loaded and the report
    // drawn, so its texts and numbers come out in the program's language.
    const QStringList languageFiles = StartLanguageFiles();
    ApplyNumberLocale(languageFiles);
    form.ApplyLanguageFiles(languageFiles);
    // The project is moved into the form's document, together with the name of its file.
    form.Document()->Reset(std::move(project), command.input);
    const QByteArray pdf = form.Report().Pdf();
    // An empty PDF is taken as a report that could not be drawn.
    if (pdf.isEmpty()) {
        printError(QStringLiteral("the report of %1 could not be drawn").arg(command.input));
        return 1;
    }
    // -o decides the target: "-" writes to standard output, any other name replaces that file
    // whole.
    return writeOutput(command.output, std::string(pdf.constData(), std::size_t(pdf.size()))) ? 0 : 1;
}

} // namespace lens
