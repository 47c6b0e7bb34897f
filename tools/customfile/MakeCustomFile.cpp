// Writes a customisation file from a readable description, so that an OEM
// can brand the program without other tools:
//
//   makecustomfile <description.txt> <VexCustomFile.dat>
//   makecustomfile - <VexCustomFile.dat>      the description from standard input
//
// The description's format is explained in customisation/CustomFileFormat.h
// and by --help, which lists every name the description may use; file names
// in it are relative to the description's folder.

#include "customisation/CustomFileFormat.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/CommandLineTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// The program name handed to each shell helper call.
constexpr const char* Program = "makecustomfile";
constexpr const char* Usage = "Usage: makecustomfile <description.txt> <output file>\n"
                              "       makecustomfile --help | --version\n";

// Gives the word the help table shows in its kind column; ckNone, or any value the switch does not
// name, falls through to an empty string and leaves the column blank.
const char* kindName(TCustomEntryKind kind)
{
    switch (kind) {
    case TCustomEntryKind::ckText:
        return "text";
    case TCustomEntryKind::ckColor:
        return "colour";
    case TCustomEntryKind::ckPicture:
        return "picture";
    case TCustomEntryKind::ckData:
        return "file";
    case TCustomEntryKind::ckNone:
        break;
    }
    return "";
}

void printHelp()
{
    std::fputs(Usage, stdout);
    std::fputs("\n"
               "Writes a customisation file (VexCustomFile.dat) from a readable description,\n"
               "so that an OEM delivers the program under its own name, colours and pictures.\n"
               "Put the file beside the program (or in /etc for the whole machine).\n"
               "\n"
               "The description holds one setting a line, \"name = value\"; lines starting\n"
               "with \"#\" and empty lines are ignored. A name is the display name, the\n"
               "enumerator or the code of the table below, in any letter case. The value\n"
               "is read after the name's kind:\n"
               "  text     as written, characters up to U+00FF\n"
               "  colour   $00BBGGRR as the program keeps it, #RRGGBB, or a decimal number\n"
               "  picture  a JPEG file (a Windows bitmap for CompanyLogo)\n"
               "  file     a file whose bytes the program keeps as they are\n"
               "File names are relative to the description's folder. \"file:\" or \"text:\"\n"
               "before a value sets its kind. A description named \"-\" is read from\n"
               "standard input; its file names are then relative to the current folder.\n"
               "\n"
               "Example:\n"
               "  ProgramName = Vista Hybrid\n"
               "  Color Title begin = #336699\n"
               "  cvnSmallBackground = pictures/small.jpg\n"
               "\n"
               "Names:\n",
               stdout);
    std::printf("  %4s  %-34s %-40s %s\n", "code", "display name", "enumerator", "kind");
    // Codes run from 0 through CustomVarNameLast inclusive, and those IsKnownCustomVarName rejects
    // are skipped, so gaps in the numbering leave no empty rows.
    for (int code = 0; code <= CustomVarNameLast; ++code) {
        if (!IsKnownCustomVarName(code))
            continue;
        // The widths match the heading printed above, so the four columns line up; the buffers
        // qPrintable returns live only until this call ends.
        std::printf("  %4d  %-34s %-40s %s\n", code, qPrintable(GetCVNameAsString(TCustomVarName(code))),
                    qPrintable(EnumeratorName(code)), kindName(CustomEntryKind(code)));
    }
    std::fputs("\n"
               "Exit status: 0 when the file was written, 1 when the description or the\n"
               "output failed (the message names the line), 2 on wrong usage.\n",
               stdout);
}

int usageError(const QString& why)
{
    return shell::WrongUsage(Program, why);
}

} // namespace

int main(int argc, char* argv[])
{
    shell::GuardStandardStreams();
    // Built before the arguments are read, since QCoreApplication::arguments needs an application
    // object.
    QCoreApplication app(argc, argv);
    QStringList files;
    // Cleared by "--": after it every argument, even one starting with "-", is taken as a file
    // name.
    bool options = true;
    // mid(1) drops the program's own path.
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& arg : args) {
        // Help and version act as soon as they are met, before later arguments are checked, so
        // "in.txt out.dat --help" prints the help and stops.
        if (options && (arg == u"--help" || arg == u"-h")) {
            printHelp();
            return shell::FinishStandardOutput(Program, 0);
        }
        if (options && arg == u"--version")
            return shell::PrintVersion(Program);
        if (options && arg == u"--") {
            options = false;
            continue;
        }
        // A lone "-" has size 1 and so is kept as a file name, which for the description means
        // standard input.
        if (options && arg.startsWith(u'-') && arg.size() > 1)
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        files.append(arg);
    }
    // Exactly two names are needed; one name gives the "needed" message, three or more give "too
    // many arguments".
    if (files.size() != 2)
        return usageError(files.size() < 2 ? QStringLiteral("a description and an output file are needed") :
                                             QStringLiteral("too many arguments"));

    const bool fromStdin = files[0] == u"-";
    const QString shownName = fromStdin ? QStringLiteral("(standard input)") : files[0];
    // For standard input the QFile has no name and is opened on the stdin stream instead; Text
    // mode turns CRLF line ends into LF.
    QFile input(fromStdin ? QString() : files[0]);
    const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly | QIODevice::Text) :
                                    input.open(QIODevice::ReadOnly | QIODevice::Text);
    const QByteArray text = opened ? input.readAll() : QByteArray();
    // Checking error() after readAll as well as the open result sends a failed read to the same
    // message.
    if (!opened || input.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "makecustomfile: cannot read %s: %s\n", qPrintable(shownName),
                     qPrintable(input.errorString()));
        return 1;
    }
    QString error;
    // The description is decoded as UTF-8; its relative file names resolve against the
    // description's absolute folder, or against the current folder when it comes from standard
    // input.
    const auto bytes = customfile::BuildFromDescription(
        QString::fromUtf8(text), fromStdin ? QDir::currentPath() : QFileInfo(files[0]).absolutePath(), &error);
    // An empty result means the description was refused, with error set to the reason, and nothing
    // is written.
    if (!bytes) {
        std::fprintf(stderr, "makecustomfile: %s: %s\n", qPrintable(shownName), qPrintable(error));
        return 1;
    }
    // Replaced whole or not at all, also when the power goes.
    if (!shell::ReplaceFile(files[1], *bytes, &error)) {
        std::fprintf(stderr, "makecustomfile: cannot write %s: %s\n", qPrintable(files[1]), qPrintable(error));
        return 1;
    }
    return 0;
}
