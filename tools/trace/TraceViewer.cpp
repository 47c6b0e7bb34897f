// focimo-trace: shows the trace rings of the running suite.
//
//   focimo-trace --list                  the trace types whose log files exist
//   focimo-trace <type> [--follow]       the lines of a type's ring, oldest
//                                        first; with --follow then each new
//                                        line as it arrives
//   focimo-trace <type> --file <path>    a log file elsewhere (customlog)
//
// The viewer only reads: it maps the log file read-only and copies the ring
// under its mutex, so it clears no new-entry flag and a module sees the
// ring as if nobody had looked.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "diagnostics/TraceTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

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

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: focimo-trace --list\n"
                 "       focimo-trace <type> [--follow] [--file <path>]\n"
                 "types:");
    for (const TypeName& t : Types)
        std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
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
    for (const TypeName& t : Types) {
        const QString file = TraceNamesOf(t.typ).LogFile;
        if (file.isEmpty() || !QFile::exists(folder + file))
            continue;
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
    return 0;
}

int show(TTracerTyp typ, const QString& file, bool follow)
{
    auto ring = openReadOnly(typ, file);
    if (!ring->Usable()) {
        std::fprintf(stderr, "focimo-trace: %s\n", qPrintable(ring->OpenError()));
        return 1;
    }
    auto copy = std::make_unique<TTraceEntrys>();
    if (!ring->PeekAllEntrys(*copy))
        return 1;
    for (const QString& line : TraceLines(*copy))
        print(line);
    std::fflush(stdout);
    while (follow) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::int32_t seenNr = copy->ContinuousNr;
        const std::int32_t seenCount = copy->Count;
        if (!ring->PeekAllEntrys(*copy))
            return 1;
        if (copy->ContinuousNr == seenNr && copy->Count == seenCount)
            continue;
        const QList<int> inOrder = TraceSlotsInOrder(*copy);
        // The numbers cycle through 1..100000000, so the difference modulo
        // the cycle is how many were added; a cleared ring starts anew.
        qsizetype added = ((qint64(copy->ContinuousNr) - seenNr) % NumberCycle + NumberCycle) % NumberCycle;
        if (copy->Count < seenCount || copy->ContinuousNr < 0 || seenNr < 0)
            added = inOrder.size();
        for (qsizetype i = std::max<qsizetype>(0, inOrder.size() - added); i < inOrder.size(); ++i)
            print(TraceLine(copy->Entry[inOrder[i] - 1]));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args == QStringList{"--list"})
        return list();
    const bool follow = args.removeAll("--follow") > 0;
    QString file;
    const qsizetype fileAt = args.indexOf("--file");
    if (fileAt >= 0) {
        if (fileAt + 1 >= args.size())
            return usage();
        file = args[fileAt + 1];
        args.remove(fileAt, 2);
    }
    if (args.size() != 1)
        return usage();
    for (const TypeName& t : Types) {
        if (args[0].compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0)
            continue;
        if (file.isEmpty()) {
            if (t.typ == tCustomLog)
                return usage();
            file = CommonTraceFolder() + TraceNamesOf(t.typ).LogFile;
        }
        return show(t.typ, file, follow);
    }
    return usage();
}
