#include "calculator/CommandLine.h"

#include "calculator/BatchCalculator.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/VersionNote.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace lens {

namespace {

constexpr const char* Usage = R"(Usage: focimo [--help | --version | --batch <cameras.csv> [-o <results.csv>]]

Without options, opens the lens calculator.

  --batch <file>   computes a camera list: a CSV file (separated by commas,
                   semicolons or tabs; UTF-8 or UTF-16) whose header names the
                   columns chip (e.g. 1/3"), resolution (e.g. 1920x1080) and
                   two of distance (m, 1 to 999), width (m, 1 to 100) and
                   focal (mm). Each row is written again with focal, distance,
                   width, angle, density and the ratings group, person, face,
                   details and plate (green, yellow or red) added. "-" reads
                   standard input.
  -o <file>        where the results go ("-", the default: standard output).
  --version        the program's version.
  --help           this text.

Exit status: 0 done, 1 some rows failed or a file could not be read or
written (each problem named on standard error), 2 wrong usage.
)";

// The toolkit's options that take the next argument as their value.
bool takesValue(const QString& option)
{
    static const QStringList withValue = {
        "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
        "-qwindowicon", "-qwindowtitle",       "-title",         "-name",   "-session",         "-display",
        "-style",       "-stylesheet",         "-visual"};
    return withValue.contains(option);
}

void printError(const QString& text)
{
    std::fprintf(stderr, "focimo: %s\n", text.toLocal8Bit().constData());
}

bool readInput(const QString& name, QByteArray& data)
{
    QFile file(name == u"-" ? QString() : name);
    const bool opened = name == u"-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        printError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        return false;
    }
    data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        return false;
    }
    return true;
}

// The results replace the output file whole, or not at all.
bool writeOutput(const QString& name, const std::string& data)
{
    if (name == u"-") {
        if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
            printError(QStringLiteral("cannot write the results to standard output"));
            return false;
        }
        return true;
    }
    QString why;
    if (!shell::ReplaceFile(name, QByteArrayView(data.data(), qsizetype(data.size())), &why)) {
        printError(QStringLiteral("cannot write %1: %2").arg(name, why));
        return false;
    }
    return true;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    bool haveOutput = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                c.problem = QStringLiteral("%1 needs a file name").arg(a);
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (a == u"--help" || a == u"-h") {
            c.action = CommandLine::Help;
            return c;
        }
        if (a == u"--version") {
            c.action = CommandLine::Version;
            return c;
        }
        if (a == u"--batch") {
            if (c.action == CommandLine::Batch) {
                c.problem = QStringLiteral("--batch is given twice");
                break;
            }
            if (!value(c.input))
                break;
            c.action = CommandLine::Batch;
        } else if (a == u"-o" || a == u"--output") {
            if (!value(c.output))
                break;
            haveOutput = true;
        } else if (a.startsWith(u"--")) {
            c.problem = QStringLiteral("unknown option %1").arg(a);
            break;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            // The toolkit's own option, with its value.
            if (takesValue(a))
                ++i;
        } else {
            c.problem = QStringLiteral("%1: the calculator opens no file; to compute a camera list, run "
                                       "focimo --batch %1")
                            .arg(a);
            break;
        }
    }
    if (c.problem.isEmpty() && haveOutput && c.action != CommandLine::Batch)
        c.problem = QStringLiteral("-o is only for --batch");
    if (!c.problem.isEmpty())
        c.action = CommandLine::Wrong;
    return c;
}

QString MissingDisplay(const QStringList& arguments)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QString();
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == u"-platform")
            return QString();
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

int RunCommandLine(const CommandLine& command, const QString& programPath)
{
    switch (command.action) {
    case CommandLine::Window:
        return 0;
    case CommandLine::Help:
        std::fputs(Usage, stdout);
        return 0;
    case CommandLine::Version: {
        const auto record = shell::ReadVersionNote(programPath);
        if (!record) {
            printError(QStringLiteral("%1 carries no version record").arg(programPath));
            return 1;
        }
        std::printf("focimo %u.%u.%u.%u\n", record->major, record->minor, record->release, record->build);
        return 0;
    }
    case CommandLine::Wrong:
        printError(command.problem);
        std::fputs("Try 'focimo --help'.\n", stderr);
        return 2;
    case CommandLine::Batch:
        break;
    }

    QByteArray input;
    if (!readInput(command.input, input))
        return 1;
    std::string output;
    const std::string source = command.input == u"-" ? std::string("<stdin>") : command.input.toStdString();
    const BatchSummary summary = RunBatch(std::string_view(input.constData(), std::size_t(input.size())), output,
                                          source,
                                          [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (summary.unusable)
        return 1;
    if (!writeOutput(command.output, output))
        return 1;
    return summary.failed > 0 ? 1 : 0;
}

} // namespace lens
