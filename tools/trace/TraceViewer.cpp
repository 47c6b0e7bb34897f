// focimo-trace: shows the trace rings of the running suite.
//
//   focimo-trace --list                  the trace types whose log files exist
//   focimo-trace <type> [--follow]       the lines of a type's ring, oldest
//                                        first; with --follow then each new
//                                        line as it arrives
//   focimo-trace <type> --file <path>    a log file elsewhere (customlog);
//                                        "-" reads one from standard input
//
// The viewer only reads: it maps the log file read-only and copies the ring
// under its mutex, so it clears no new-entry flag and a module sees the
// ring as if nobody had looked. Following goes by the file's name, as
// "tail -F" does: a log not made yet is waited for, and one made anew (the
// module replaces a file of the wrong size) is followed from its start.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "diagnostics/TraceTypes.h"
#include "platform/shell/CommandLineTool.h"
#include "utilities/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr const char* Program = "focimo-trace";

struct TypeName {
    const char* name;
    TTracerTyp typ;
};

constexpr TypeName Types[] = {
    {"debug", tDebug},
    {"error", tError},
    {"log", tLog},
    {"ipcamerror", tIPCamError},
    {"infolog", tInfoLog},
    {"hdsmart", tHDSmart},
    {"alarmconfirmed", tAlarmConfirmed},
    {"customlog", tCustomLog},
};

constexpr int NumberCycle = 100000000;
constexpr auto PollInterval = std::chrono::milliseconds(200);

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void say(const QString& text)
{
    std::fprintf(stderr, "focimo-trace: %s\n", text.toLocal8Bit().constData());
}

QString helpText()
{
    QString files;
    for (const TypeName& t : Types) {
        const QString file = TraceNamesOf(t.typ).LogFile;
        if (!file.isEmpty())
            files += QStringLiteral("  %1 %2\n").arg(QLatin1String(t.name), -15).arg(file);
    }
    return QStringLiteral("Usage: focimo-trace --list\n"
                          "       focimo-trace TYPE [--follow] [--file FILE]\n"
                          "Show the trace logs that the suite's modules write: the lines of a trace\n"
                          "type's ring, oldest first. The viewer only reads; it changes no log and\n"
                          "marks no line as seen.\n"
                          "\n"
                          "  --list         List the trace types whose logs exist, with each file and\n"
                          "                 its number of lines; say so when there are none.\n"
                          "  TYPE           A trace type of the list below, or customlog, which has\n"
                          "                 no file of its own and needs --file.\n"
                          "  --follow       After the lines, print each new line as it arrives, until\n"
                          "                 stopped (Ctrl+C). As with \"tail -F\", a log not made yet is\n"
                          "                 waited for, and a log made anew is followed from its start.\n"
                          "  --file FILE    Read FILE instead of the type's log in the log folder;\n"
                          "                 \"-\" reads a copy of a log from standard input (not with\n"
                          "                 --follow).\n"
                          "  --help         This text.\n"
                          "  --version      The program's version.\n"
                          "\n"
                          "The logs lie in %1\n"
                          "(FOCIMO_IPC_DIR=DIR moves them to DIR/logs/):\n"
                          "%2"
                          "\n"
                          "Exit status: 0 done; 1 the log could not be read or the lines not\n"
                          "written; 2 wrong usage.\n")
        .arg(GetSystemFolder(6, true), files);
}

int usage(const QString& why)
{
    return shell::WrongUsage(Program, why);
}

// Standard output took every line so far; said when not.
bool written()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    shell::FinishStandardOutput(Program, ExitFailed);
    return false;
}

std::unique_ptr<TIPCTracer> openReadOnly(TTracerTyp typ, const QString& file)
{
    const TTraceNames names = TraceNamesOf(typ);
    return std::make_unique<TIPCTracer>(names.Buffer, names.Mutex, names.Event, file, 1, TIPCTracer::Access::ReadOnly);
}

int list()
{
    const QString folder = CommonTraceFolder();
    auto copy = std::make_unique<TTraceEntrys>();
    int shown = 0;
    for (const TypeName& t : Types) {
        const QString file = TraceNamesOf(t.typ).LogFile;
        if (file.isEmpty() || !QFile::exists(folder + file))
            continue;
        ++shown;
        auto ring = openReadOnly(t.typ, folder + file);
        if (ring->PeekAllEntrys(*copy))
            print(QStringLiteral("%1 %2 %3 entries")
                      .arg(QString::fromLatin1(t.name), -15)
                      .arg(folder + file, -50)
                      .arg(std::clamp(copy->Count, 0, TraceSlots)));
        else
            print(QStringLiteral("%1 %2 unreadable: %3")
                      .arg(QString::fromLatin1(t.name), -15)
                      .arg(folder + file, -50)
                      .arg(ring->OpenError()));
    }
    if (shown == 0)
        print(QFileInfo(folder).isDir() ? QStringLiteral("No trace logs in %1").arg(folder) :
                                          QStringLiteral("No trace logs: there is no folder %1").arg(folder));
    return ExitOk;
}

// Which file a name stands for now; nothing while there is none.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileIdOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool printLines(const TTraceEntrys& ring)
{
    for (const QString& line : TraceLines(ring))
        print(line);
    return written();
}

// Prints the lines added since `seen` was copied; `copy` then becomes the
// ring as it is now.
bool printAdded(TIPCTracer& ring, TTraceEntrys& copy)
{
    const std::int32_t seenNr = copy.ContinuousNr;
    const std::int32_t seenCount = copy.Count;
    if (!ring.PeekAllEntrys(copy))
        return false;
    if (copy.ContinuousNr == seenNr && copy.Count == seenCount)
        return true;
    const QList<int> inOrder = TraceSlotsInOrder(copy);
    // The numbers cycle through 1..100000000, so the difference modulo the
    // cycle is how many were added; a cleared ring starts anew.
    qsizetype added = ((qint64(copy.ContinuousNr) - seenNr) % NumberCycle + NumberCycle) % NumberCycle;
    if (copy.Count < seenCount || copy.ContinuousNr < 0 || seenNr < 0)
        added = inOrder.size();
    for (qsizetype i = std::max<qsizetype>(0, inOrder.size() - added); i < inOrder.size(); ++i)
        print(TraceLine(copy.Entry[inOrder[i] - 1]));
    return written();
}

// The ring at the file once it is one, and which file that was; says once
// why it waits, and again only when the reason changes.
std::pair<std::unique_ptr<TIPCTracer>, FileId> waitForRing(TTracerTyp typ, const QString& file, bool afterLoss)
{
    QString toldWhy;
    for (;;) {
        const auto before = fileIdOf(file);
        QString why;
        if (before) {
            auto ring = openReadOnly(typ, file);
            const auto after = fileIdOf(file);
            if (ring->Usable() && after == before) {
                if (!toldWhy.isEmpty() || afterLoss)
                    say(QStringLiteral("%1 has appeared; following it").arg(file));
                return {std::move(ring), *after};
            }
            why = after == before ?
                QStringLiteral("%1 is no trace log yet (%2); waiting").arg(file, ring->OpenError()) :
                QString();
        } else {
            why = QStringLiteral("waiting for %1 to be made").arg(file);
        }
        if (!why.isEmpty() && why != toldWhy) {
            say(why);
            toldWhy = why;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

int show(TTracerTyp typ, const QString& file, bool follow)
{
    auto copy = std::make_unique<TTraceEntrys>();
    if (!follow) {
        auto ring = openReadOnly(typ, file);
        if (!ring->Usable()) {
            say(ring->OpenError());
            return ExitFailed;
        }
        if (!ring->PeekAllEntrys(*copy)) {
            say(QStringLiteral("cannot read %1").arg(file));
            return ExitFailed;
        }
        return printLines(*copy) ? ExitOk : ExitFailed;
    }
    bool lost = false;
    for (;;) {
        auto [ring, id] = waitForRing(typ, file, lost);
        if (!ring->PeekAllEntrys(*copy)) {
            say(QStringLiteral("cannot read %1").arg(file));
            return ExitFailed;
        }
        if (!printLines(*copy))
            return ExitFailed;
        for (;;) {
            std::this_thread::sleep_for(PollInterval);
            // Lines the old file got before it went are still shown.
            if (std::ferror(stdout))
                return ExitFailed;
            if (!printAdded(*ring, *copy)) {
                if (!std::ferror(stdout))
                    say(QStringLiteral("cannot read %1").arg(file));
                return ExitFailed;
            }
            const auto now = fileIdOf(file);
            if (now == id)
                continue;
            say(now ? QStringLiteral("%1 has been made anew; following the new log").arg(file) :
                      QStringLiteral("%1 has gone").arg(file));
            lost = !now;
            break;
        }
    }
}

// A log given on standard input, copied into a file of a folder of our own,
// which the ring is read from as from any log. More than a log holds is
// no log, and is not read on.
std::optional<QString> copyStandardInput(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("stdin.log"));
    QFile in;
    QFile out(path);
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        say(QStringLiteral("cannot read standard input: %1").arg(in.isOpen() ? out.errorString() : in.errorString()));
        return std::nullopt;
    }
    const qint64 most = TIPCTracer::FileSize;
    qint64 total = 0;
    for (;;) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        if (total > most) {
            say(QStringLiteral("standard input holds more than a trace log (%1 bytes); it is no trace log").arg(most));
            return std::nullopt;
        }
        if (out.write(chunk) != chunk.size()) {
            say(QStringLiteral("cannot copy standard input: %1").arg(out.errorString()));
            return std::nullopt;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        say(QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
        return std::nullopt;
    }
    return path;
}

int run(QStringList args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        const QByteArray text = helpText().toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        return ExitOk;
    }
    if (args == QStringList{"--version"})
        return shell::PrintVersion(Program);
    if (args == QStringList{"--list"})
        return list();
    if (args.contains(QLatin1String("--list")))
        return usage(QStringLiteral("--list takes nothing else"));
    const bool follow = args.removeAll("--follow") > 0;
    QString file;
    const qsizetype fileAt = args.indexOf("--file");
    if (fileAt >= 0) {
        if (fileAt + 1 >= args.size())
            return usage(QStringLiteral("--file needs a FILE"));
        file = args[fileAt + 1];
        args.remove(fileAt, 2);
    }
    if (args.isEmpty())
        return usage(QStringLiteral("a TYPE or --list is missing"));
    if (args.size() != 1)
        return usage(QStringLiteral("one TYPE only, not: %1").arg(args.join(QLatin1Char(' '))));
    if (file == u"-" && follow)
        return usage(QStringLiteral("--follow cannot follow standard input: give the log's file"));
    for (const TypeName& t : Types) {
        if (args[0].compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0)
            continue;
        if (file.isEmpty()) {
            if (t.typ == tCustomLog)
                return usage(QStringLiteral("customlog needs --file FILE"));
            file = CommonTraceFolder() + TraceNamesOf(t.typ).LogFile;
        }
        if (file == u"-") {
            QTemporaryDir dir;
            if (!dir.isValid()) {
                say(QStringLiteral("cannot make a folder for the copy of standard input: %1").arg(dir.errorString()));
                return ExitFailed;
            }
            const auto copy = copyStandardInput(dir);
            return copy ? show(t.typ, *copy, false) : ExitFailed;
        }
        return show(t.typ, file, follow);
    }
    return usage(QStringLiteral("no trace type %1").arg(args[0]));
}

} // namespace

int main(int argc, char** argv)
{
    shell::GuardStandardStreams();
    QCoreApplication app(argc, argv);
    const int status = run(app.arguments().mid(1));
    return shell::FinishStandardOutput(Program, status);
}
