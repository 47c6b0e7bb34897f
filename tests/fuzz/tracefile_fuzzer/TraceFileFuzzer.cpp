// Trace log files of any size and content: the lines of a ring read from
// arbitrary bytes, and a trace list opened on such a file, written to and
// read again.
//
// The input is laid over a ring from its start; bytes beyond the first
// inOrder also go to the last inOrder, so that short inputs reach a wrapped
// ring too. The file itself is written once as given (any size: replaced
// unless it is exactly a ring) and once at the ring's size.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QTemporaryDir& folder()
{
    // Named objects of this run stay in a folder of its own.
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        qputenv("FOCIMO_IPC_DIR", QFile::encodeName(d->path() + "/ipc"));
        return d;
    }();
    return *dir;
}

void checkLines(const TTraceEntrys& list)
{
    const QList<int> inOrder = TraceSlotsInOrder(list);
    check(inOrder.size() <= TraceSlots);
    for (int k : inOrder)
        check(k >= 1 && k <= TraceSlots && list.Entry[k - 1].Nr != 0);
    const QStringList lines = TraceLines(list);
    check(lines.size() == inOrder.size());
    for (const QString& line : lines) {
        check(line.size() >= 40);
        for (int i = 0; i < 8; ++i)
            check(line[i].isDigit());
    }
}

void writeFile(const QString& path, const char* data, qsizetype size)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(data, size) == size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = folder().path() + "/LumFuzz.log";
    auto ring = std::make_unique<TTraceEntrys>();
    const std::size_t head = std::min(size, sizeof(TTraceEntrys));
    if (head > 0) // an empty input may come without a buffer
        std::memcpy(ring.get(), data, head);
    constexpr std::size_t FirstSlots = 3016 + 4 * sizeof(TEntry);
    if (size > FirstSlots) {
        const std::size_t tail = std::min(size - FirstSlots, sizeof(TTraceEntrys) - FirstSlots);
        std::memcpy(reinterpret_cast<char*>(ring.get()) + sizeof(TTraceEntrys) - tail, data + FirstSlots, tail);
    }
    checkLines(*ring);

    // The file as given: a list opens on it (replacing it unless it has the
    // ring's size) and works.
    writeFile(path, reinterpret_cast<const char*>(data), qsizetype(size));
    {
        TIPCTracer list("FUZZ_TRACE_BUFFER", "FUZZ_TRACE_MUTEX", "FUZZ_TRACE_EVENT", path, 1);
        check(list.Usable());
        check(QFile(path).size() == qint64(sizeof(TTraceEntrys)));
        if (size != sizeof(TTraceEntrys))
            check(list.lastAddedEntry().Nr == 0);
    }

    // The laid-over ring as a file: read-only readers, then a writer.
    writeFile(path, reinterpret_cast<const char*>(ring.get()), qsizetype(sizeof(TTraceEntrys)));
    {
        TIPCTracer reader("FUZZ_TRACE_BUFFER", "FUZZ_TRACE_MUTEX", "FUZZ_TRACE_EVENT", path, 1,
                          TIPCTracer::Access::ReadOnly);
        auto copy = std::make_unique<TTraceEntrys>();
        check(reader.PeekAllEntrys(*copy));
        check(std::memcmp(copy.get(), ring.get(), sizeof(TTraceEntrys)) == 0);
        reader.lastAddedEntry();

        TIPCTracer list("FUZZ_TRACE_BUFFER", "FUZZ_TRACE_MUTEX", "FUZZ_TRACE_EVENT", path, 1);
        list.Add(u"Fuzz", u"Module", u"one");
        list.Add(u"Fuzz", u"Module", u"two");
        const TEntry last = list.lastAddedEntry();
        check(std::strcmp(last.Msg, "two") == 0 && last.Nr >= 1 && last.Nr <= 100000000);
        list.GetAllEntrys(*copy);
        check(copy->Count >= 1 && copy->Count <= TraceSlots);
        list.GetAllEntrys(*copy); // the first full read marked everything seen
        check(std::all_of(std::begin(copy->NewEntry), std::end(copy->NewEntry), [](std::uint8_t f) { return f == 0; }));
        QStringList lines;
        list.CopyAllEntrysToList(&lines);
        check(!lines.isEmpty() && lines.back().endsWith("two"));
        checkLines(*copy);
    }
    return 0;
}
