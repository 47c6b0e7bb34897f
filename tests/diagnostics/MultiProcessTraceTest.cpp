// One trace ring written and read by several processes: this test program
// starts copies of itself in the child roles below, with the same object
// namespace and log folder.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "diagnostics/TraceTypes.h"
#include "diagnostics/Tracer.h"
#include "platform/ipc/Event.h"
#include "platform/ipc/MappedFile.h"
#include "platform/ipc/Namespace.h"
#include "platform/ipc/SharedObject.h"
#include "tests/support/ChildProcess.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int Writers = 4;
constexpr int LinesPerWriter = 10000;

QString logFile()
{
    ipc::MakeOwnFolder(CommonTraceFolder());
    return CommonTraceFolder() + "LumMultiProcess.log";
}

std::unique_ptr<TIPCTracer> openRing()
{
    return std::make_unique<TIPCTracer>("MP_TRACE_BUFFER", "MP_TRACE_MUTEX", "MP_TRACE_EVENT", logFile(), 1);
}

// The message of a writer's line: long, and built so that a mix of two
// entries cannot pass for one.
QString message(int writer, int sequence)
{
    const QString head = QStringLiteral("w%1 s%2 ").arg(writer).arg(sequence);
    return head + QString(150, QChar(u'a' + (writer * 7 + sequence) % 26));
}

FOCIMO_CHILD_ROLE(ringWriter)
{
    const int writer = args.value(0).toInt();
    auto ring = openRing();
    ASSERT_TRUE(ring->Usable());
    // All begin together, so that their lines interleave.
    auto start = ipc::Event::Open("MP_START", true);
    ASSERT_TRUE(start);
    testsupport::SayToParent("ready");
    ASSERT_TRUE(start->Wait(60000));
    for (int s = 0; s < LinesPerWriter; ++s)
        ring->Add(QStringLiteral("Writer%1").arg(writer), QStringLiteral("Object%1").arg(writer), message(writer, s));
}

// Takes the ring's mutex and leaves the ring as a writer killed at the given
// point of an Add would, then waits to be killed.
FOCIMO_CHILD_ROLE(dyingWriter)
{
    const QString point = args.value(0);
    auto ring = openRing(); // the file is there
    TMutex mutex("MP_TRACE_MUTEX", false);
    ASSERT_TRUE(mutex.Get(10000));
    auto file = ipc::MappedFile::Open(logFile(), sizeof(TTraceEntrys), ipc::MappedFile::Access::ReadWrite);
    ASSERT_TRUE(file);
    auto& list = *static_cast<TTraceEntrys*>(file->Data());
    const int k = list.LineNr >= TraceSlots ? 1 : list.LineNr + 1;
    TEntry& entry = list.Entry[k - 1];
    if (point == "torn") {
        entry.Nr = 0;
        std::memcpy(entry.Msg, "torn", 4); // the rest is still the old entry's
    } else if (point == "unpublished" || point == "halfHead") {
        entry.Nr = 0;
        EncodeTraceText(entry.ModuleName, sizeof entry.ModuleName, u"Dying");
        EncodeTraceText(entry.ObjectName, sizeof entry.ObjectName, u"Writer");
        EncodeTraceText(entry.Msg, sizeof entry.Msg, u"last words");
        entry.Time = list.Entry[list.LineNr - 1].Time;
        entry.Nr = std::uint32_t(list.ContinuousNr + 1);
        if (point == "halfHead")
            list.LineNr = k;
    }
    testsupport::SayToParent("holding");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

FOCIMO_CHILD_ROLE(tracerWriter)
{
    TTracer tracer;
    tracer.SetFilePath(tpCommonProgFiles);
    tracer.SetTracerTyp(tError);
    tracer.SetModuleName("Child");
    for (int i = 0; i < 5; ++i)
        tracer.WriteFormatMsg("child %d", {i});
}

// Every entry in the copy, oldest first, is whole: a writer's own line with
// the numbers rising by one.
void expectWholeEntries(const TTraceEntrys& list, int expectedCount)
{
    const QList<int> inOrder = TraceSlotsInOrder(list);
    ASSERT_EQ(inOrder.size(), expectedCount);
    for (int i = 0; i < inOrder.size(); ++i) {
        const TEntry& e = list.Entry[inOrder[i] - 1];
        if (i > 0) {
            ASSERT_EQ(e.Nr, list.Entry[inOrder[i - 1] - 1].Nr + 1) << "at line " << i;
        }
        const QString module = DecodeTraceText(e.ModuleName, sizeof e.ModuleName);
        const QString msg = DecodeTraceText(e.Msg, sizeof e.Msg);
        const int writer = module.mid(6).toInt();
        const int sequence = msg.section(u' ', 1, 1).mid(1).toInt();
        ASSERT_EQ(module, QStringLiteral("Writer%1").arg(writer));
        ASSERT_EQ(DecodeTraceText(e.ObjectName, sizeof e.ObjectName), QStringLiteral("Object%1").arg(writer));
        ASSERT_EQ(msg, message(writer, sequence)) << "torn entry at line " << i;
    }
}

class MultiProcessTraceTest : public ::testing::Test { };

TEST_F(MultiProcessTraceTest, FourWritersFillOneRingAndReadersSeeOnlyWholeEntries)
{
    auto ring = openRing();
    ASSERT_TRUE(ring->Usable());
    ring->Clear();
    std::vector<std::unique_ptr<QProcess>> writers;
    auto start = ipc::Event::Open("MP_START", true);
    ASSERT_TRUE(start);
    for (int w = 0; w < Writers; ++w) {
        writers.push_back(testsupport::StartChild("ringWriter", {QString::number(w)}));
        ASSERT_TRUE(testsupport::WaitForChildLine(*writers.back(), "ready"));
    }
    start->Set();

    // Read while they write.
    auto copy = std::make_unique<TTraceEntrys>();
    int reads = 0;
    const auto running = [&] {
        for (auto& w : writers)
            if (w->state() != QProcess::NotRunning && !w->waitForFinished(0))
                return true;
        return false;
    };
    while (running()) {
        ring->GetAllEntrys(*copy);
        expectWholeEntries(*copy, std::min(copy->Count, TraceSlots));
        ++reads;
    }
    for (auto& w : writers) {
        if (w->state() != QProcess::NotRunning) {
            ASSERT_TRUE(w->waitForFinished(120000));
        }
        EXPECT_EQ(w->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w->exitCode(), 0);
    }
    EXPECT_GT(reads, 0);

    ring->GetAllEntrys(*copy);
    EXPECT_EQ(copy->Count, TraceSlots);
    EXPECT_EQ(copy->ContinuousNr, Writers * LinesPerWriter);
    expectWholeEntries(*copy, TraceSlots);
    const QList<int> inOrder = TraceSlotsInOrder(*copy);
    EXPECT_EQ(copy->Entry[inOrder.front() - 1].Nr, std::uint32_t(Writers * LinesPerWriter - TraceSlots + 1));
    // Each writer's lines keep their own order.
    std::vector<int> lastSequence(Writers, -1);
    for (int k : inOrder) {
        const TEntry& e = copy->Entry[k - 1];
        const int writer = DecodeTraceText(e.ModuleName, sizeof e.ModuleName).mid(6).toInt();
        const int sequence = DecodeTraceText(e.Msg, sizeof e.Msg).section(u' ', 1, 1).mid(1).toInt();
        EXPECT_GT(sequence, lastSequence[writer]);
        lastSequence[writer] = sequence;
    }
    // Whoever wrote last wrote its last line last.
    const TEntry& newest = copy->Entry[inOrder.back() - 1];
    EXPECT_EQ(DecodeTraceText(newest.Msg, sizeof newest.Msg).section(u' ', 1, 1),
              QStringLiteral("s%1").arg(LinesPerWriter - 1));

    // The writers are gone; once this process lets go, so is the mutex.
    ring.reset();
    EXPECT_FALSE(ipc::SharedObject::FileExists("MP_TRACE_MUTEX"));
}

struct DeathCase {
    const char* point;
    int filled; // entries in the ring before the writer dies
    bool lastWordsKept; // the dead writer's entry was complete
};

// Names the case in test listings instead of its bytes.
void PrintTo(const DeathCase& c, std::ostream* out)
{
    *out << c.point;
}

class MultiProcessTraceDeathTest : public ::testing::TestWithParam<DeathCase> { };

TEST_P(MultiProcessTraceDeathTest, AWriterKilledHoldingTheMutexLeavesAConsistentRing)
{
    const DeathCase& c = GetParam();
    auto ring = openRing();
    ring->Clear();
    for (int i = 0; i < c.filled; ++i)
        ring->Add(u"Before", u"Kill", QString::number(i + 1));

    ring->CopyAllEntrysToList(nullptr); // everything seen
    auto before = std::make_unique<TTraceEntrys>();
    ASSERT_TRUE(ring->PeekAllEntrys(*before));

    auto child = testsupport::StartChild("dyingWriter", {c.point});
    ASSERT_TRUE(testsupport::WaitForChildLine(*child, "holding"));
    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(20000));

    // Whoever takes the mutex next mends the ring; one that was only held
    // (as a reader holds it) stays exactly as it was, flags included.
    auto mended = std::make_unique<TTraceEntrys>();
    ASSERT_TRUE(ring->PeekAllEntrys(*mended));
    if (std::string(c.point) == "holding") {
        EXPECT_EQ(std::memcmp(before.get(), mended.get(), sizeof(TTraceEntrys)), 0);
    }

    ring->Add(u"Next", u"Writer", u"after");
    QStringList lines;
    ring->CopyAllEntrysToList(&lines);
    const int total = c.filled + (c.lastWordsKept ? 2 : 1);
    ASSERT_EQ(lines.size(), std::min(total, TraceSlots));
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].left(8).toInt(), total - lines.size() + 1 + i) << lines[i].toStdString();
        EXPECT_FALSE(lines[i].contains("torn"));
    }
    EXPECT_TRUE(lines.back().endsWith(" after"));
    if (c.lastWordsKept) {
        EXPECT_TRUE(lines[lines.size() - 2].endsWith(" last words"));
    }
    const TEntry last = ring->lastAddedEntry();
    EXPECT_EQ(last.Nr, std::uint32_t(total));
    auto copy = std::make_unique<TTraceEntrys>();
    ring->GetAllEntrys(*copy);
    EXPECT_EQ(copy->ContinuousNr, total);
    EXPECT_EQ(copy->Count, std::min(total, TraceSlots));
}

INSTANTIATE_TEST_SUITE_P(Points, MultiProcessTraceDeathTest,
                         ::testing::Values(DeathCase{"holding", 10, false}, DeathCase{"holding", 3005, false},
                                           DeathCase{"torn", 10, false}, DeathCase{"torn", 3005, false},
                                           DeathCase{"unpublished", 10, true}, DeathCase{"unpublished", 3005, true},
                                           DeathCase{"halfHead", 10, true}, DeathCase{"halfHead", 3005, true}),
                         [](const auto& p) {
                             return std::string(p.param.point) + "_" + std::to_string(p.param.filled);
                         });

TEST_F(MultiProcessTraceTest, TracersOfOneTypeInTwoProcessesShareTheRingAndItsNumbers)
{
    TTracer tracer;
    tracer.SetFilePath(tpCommonProgFiles);
    tracer.SetTracerTyp(tError);
    tracer.SetModuleName("Parent");
    tracer.Clear();
    tracer.WriteMsg("parent 0");
    auto child = testsupport::StartChild("tracerWriter");
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0);
    tracer.WriteMsg("parent 1");
    QStringList lines;
    tracer.CopyAllEntrysToList(&lines);
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lines[i].left(8).toInt(), i + 1);
    EXPECT_TRUE(lines[3].endsWith("child 2"));
    EXPECT_TRUE(lines[6].endsWith("parent 1"));
}

} // namespace
