// focimo-trace on a ring that a module writes: what it shows, and that it
// leaves the ring as it found it.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "diagnostics/TraceTypes.h"
#include "diagnostics/Tracer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class MultiProcessTraceViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tracer.SetFilePath(tpCommonProgFiles);
        m_tracer.SetTracerTyp(tError);
        m_tracer.SetModuleName("Viewed");
        m_tracer.SetObjectName("Module");
        m_tracer.Clear();
        for (int i = 1; i <= 3; ++i)
            m_tracer.WriteFormatMsg("line %d", {i});
    }

    // The viewer is looked for in the folder of the test program itself, so the two must be built
    // side by side.
    static QString program() { return QCoreApplication::applicationDirPath() + "/focimo-trace"; }

    // Waits up to 30 s, expects exit status 0 and prints standard error if not. It returns
    // standard output cut into lines with empty ones dropped, so a trailing newline adds no
    // element.
    static QStringList run(const QStringList& args)
    {
        QProcess p;
        p.start(program(), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The ring as it is, read without marking anything seen.
    std::unique_ptr<TTraceEntrys> peek()
    {
        // The copy is held on the heap, since it carries a slot for every entry of the ring.
        auto copy = std::make_unique<TTraceEntrys>();
        EXPECT_TRUE(m_tracer.Trace()->PeekAllEntrys(*copy));
        return copy;
    }

    // Counts the slots whose NewEntry is 1, the entries not yet marked seen. After SetUp that is
    // 3, and a viewer that only reads must leave the count where it was.
    static int flags(const TTraceEntrys& list)
    {
        return int(std::count(std::begin(list.NewEntry), std::end(list.NewEntry), 1));
    }

    TTracer m_tracer;
};

// The viewer's lines must equal TraceLines of the ring read here directly, and neither showing the
// ring nor --list may clear a NewEntry flag.
TEST_F(MultiProcessTraceViewerTest, ShowsTheLinesOfTheRingAndClearsNoFlag)
{
    const QStringList shown = run({"error"});
    auto ring = peek();
    EXPECT_EQ(shown, TraceLines(*ring));
    // Asserted, so that shown[2] below is never read out of range.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[2].endsWith("line 3"));
    EXPECT_EQ(flags(*ring), 3);

    // --list gives a line per log; the error log's line must begin with its type, end with its
    // count of entries and contain the log's full path.
    const QStringList listed = run({"--list"});
    const auto errorLine = std::find_if(listed.begin(), listed.end(),
                                        [](const QString& l) { return l.startsWith("error "); });
    ASSERT_NE(errorLine, listed.end());
    EXPECT_TRUE(errorLine->endsWith(" 3 entries")) << errorLine->toStdString();
    EXPECT_TRUE(errorLine->contains(CommonTraceFolder() + "LumError.log"));
    EXPECT_EQ(flags(*peek()), 3);
}

// A log handed over on standard input ("--file -") reads as the file does.
TEST_F(MultiProcessTraceViewerTest, ReadsALogFromStandardInput)
{
    const QString log = CommonTraceFolder() + "LumError.log";
    QProcess p;
    p.setStandardInputFile(log);
    // The bytes of the error log reach the viewer on standard input only; its lines are then
    // compared with a run that is given the same file by path.
    p.start(program(), {"error", "--file", "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList shown = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(shown, run({"error", "--file", log}));
    EXPECT_EQ(shown.size(), 3);

    // What is no log is said so.
    QProcess q;
    // The second run is given text that is no ring: it must exit with 1 and say why on standard
    // error.
    q.start(program(), {"error", "--file", "-"});
    ASSERT_TRUE(q.waitForStarted());
    q.write("no trace log");
    // Closing the channel gives the viewer the end of its input.
    q.closeWriteChannel();
    ASSERT_TRUE(q.waitForFinished(30000));
    EXPECT_EQ(q.exitCode(), 1);
    EXPECT_FALSE(q.readAllStandardError().isEmpty());
}

// With --follow the viewer first prints the three lines of the ring, then each line written later,
// in order, and it still marks none as seen (5 flags at the end).
TEST_F(MultiProcessTraceViewerTest, FollowsNewLinesAsTheyArrive)
{
    QProcess viewer;
    viewer.start(program(), {"error", "--follow"});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    QStringList seen;
    // `seen` keeps growing over calls, so `count` is a total, not a count of new lines. Each wait
    // for data may take up to 20 s; if none comes, the loop ends and false is returned.
    const auto waitForLines = [&](qsizetype count) {
        while (seen.size() < count && viewer.waitForReadyRead(20000)) {
            while (viewer.canReadLine())
                seen.append(QString::fromUtf8(viewer.readLine()).trimmed());
        }
        return seen.size() >= count;
    };
    ASSERT_TRUE(waitForLines(3));
    m_tracer.WriteMsg("line 4");
    m_tracer.WriteMsg("line 5");
    ASSERT_TRUE(waitForLines(5));
    // --follow never ends by itself, so the viewer is killed.
    viewer.kill();
    viewer.waitForFinished(10000);
    // Exactly five lines: no line was shown twice.
    EXPECT_EQ(seen.size(), 5);
    EXPECT_TRUE(seen[3].endsWith("line 4"));
    EXPECT_TRUE(seen[4].endsWith("line 5"));
    EXPECT_EQ(flags(*peek()), 5);
}

TEST_F(MultiProcessTraceViewerTest, AMissingOrForeignLogIsReportedAndLeftAsItIs)
{
    QProcess p;
    p.start(program(), {"infolog"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    // The viewer must not make a log that was missing.
    EXPECT_FALSE(QFile::exists(CommonTraceFolder() + "LumInfoLog.log"));

    // A file under the hdsmart log's name holding ten bytes that are no ring.
    QFile foreign(CommonTraceFolder() + "LumHDSmartLog.log");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a ring");
    foreign.close();
    // The same QProcess is started again after its first run has finished.
    p.start(program(), {"hdsmart"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), "not a ring");
    // filter keeps the lines naming hdsmart. value(0) gives an empty string if there is none, so
    // the check fails instead of reading out of range.
    EXPECT_TRUE(run({"--list"}).filter("hdsmart").value(0).contains("unreadable"));
}

struct ViewerRun {
    int status = -1;
    QString out;
    QString err;
};

// Unlike run(), the exit status is returned without being judged, so callers can expect 2. It
// checks only that the viewer ended normally and not by a crash.
ViewerRun runViewer(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/focimo-trace", args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(TraceViewerMultiProcessTest, HelpGoesToStandardOutputAndWrongUsageGivesTwo)
{
    const ViewerRun help = runViewer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    for (const char* word : {"--list", "--follow", "--file", "customlog", "LumError.log", "Exit status"})
        EXPECT_TRUE(help.out.contains(word)) << word;

    // Each set of arguments here is wrong usage and must give status 2, nothing on standard
    // output, and a hint naming --help on standard error.
    const QList<QStringList> wrong{
        {}, {"--list", "--follow"}, {"nosuchtype"}, {"customlog"}, {"error", "--file"}, {"error", "debug"},
    };
    for (const QStringList& args : wrong) {
        // Labels any failure inside the loop with the arguments that caused it.
        SCOPED_TRACE(args.join(' ').toStdString());
        const ViewerRun r = runViewer(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
    }
}

TEST(TraceViewerMultiProcessTest, ListSaysWhereItLookedWhenThereAreNoLogs)
{
    QTemporaryDir dir;
    auto env = QProcessEnvironment::systemEnvironment();
    // FOCIMO_IPC_DIR is set for the child only and moves the log folder to `<dir>/logs/`, which
    // does not exist yet.
    env.insert("FOCIMO_IPC_DIR", dir.path());
    const QString folder = dir.path() + "/logs/";

    ViewerRun r = runViewer({"--list"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No trace logs: there is no folder " + folder + "\n");

    // Once the folder exists but is empty, the message changes, and the status is still 0.
    ASSERT_TRUE(QDir().mkpath(folder));
    r = runViewer({"--list"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No trace logs in " + folder + "\n");
}

// As "tail -F": a log not made yet is waited for, and one that goes and is
// made anew is followed from its start.
TEST(TraceViewerMultiProcessTest, FollowWaitsForALogAndFollowsOneMadeAnew)
{
    const QString file = CommonTraceFolder() + "LumInfoLog.log";
    // The case needs an infolog that no one has made yet; the viewer is started before it exists.
    ASSERT_FALSE(QFile::exists(file));
    QProcess viewer;
    viewer.start(QCoreApplication::applicationDirPath() + "/focimo-trace", {"infolog", "--follow"});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    QString told;
    QStringList seen;
    // Reads what the viewer printed until `done` holds or 20 s passed.
    const auto waitFor = [&](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        // Polls in steps of 100 ms, so standard error is gathered even while no line comes on
        // standard output. `done` is checked once more after the deadline.
        while (!done() && !deadline.hasExpired()) {
            viewer.waitForReadyRead(100);
            told += QString::fromUtf8(viewer.readAllStandardError());
            while (viewer.canReadLine())
                seen.append(QString::fromUtf8(viewer.readLine()).trimmed());
        }
        return done();
    };
    // Without a log, --follow announces on standard error that it waits, and the viewer keeps
    // running instead of exiting with 1.
    ASSERT_TRUE(waitFor([&] { return told.contains("waiting for " + file); })) << told.toStdString();
    EXPECT_EQ(viewer.state(), QProcess::Running);

    {
        // This tracer lives only in this block, so it is gone before its file is removed.
        TTracer tracer;
        tracer.SetFilePath(tpCommonProgFiles);
        tracer.SetTracerTyp(tInfoLog);
        tracer.WriteMsg("first");
        ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; })) << told.toStdString();
        EXPECT_TRUE(seen[0].endsWith("first"));
        tracer.WriteMsg("second");
        ASSERT_TRUE(waitFor([&] { return seen.size() >= 2; }));
        EXPECT_TRUE(seen[1].endsWith("second"));
    }
    // The viewer must notice the removal and say so, without exiting.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(waitFor([&] { return told.contains(file + " has gone"); })) << told.toStdString();

    // A new tracer makes the file anew. The viewer must report that it appeared and show the file
    // from its start, so "anew" is the third line.
    TTracer again;
    again.SetFilePath(tpCommonProgFiles);
    again.SetTracerTyp(tInfoLog);
    again.WriteMsg("anew");
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 3; })) << told.toStdString();
    EXPECT_TRUE(seen[2].endsWith("anew"));
    EXPECT_TRUE(told.contains(file + " has appeared")) << told.toStdString();
    viewer.kill();
    viewer.waitForFinished(10000);
    // Only three lines: the old lines were not shown again.
    EXPECT_EQ(seen.size(), 3);
}

} // namespace
