// focimo-trace on a ring that a module writes: what it shows, and that it
// leaves the ring as it found it.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"
#include "diagnostics/TraceTypes.h"
#include "diagnostics/Tracer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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

    static QString program() { return QCoreApplication::applicationDirPath() + "/focimo-trace"; }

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
        auto copy = std::make_unique<TTraceEntrys>();
        EXPECT_TRUE(m_tracer.Trace()->PeekAllEntrys(*copy));
        return copy;
    }

    static int flags(const TTraceEntrys& list)
    {
        return int(std::count(std::begin(list.NewEntry), std::end(list.NewEntry), 1));
    }

    TTracer m_tracer;
};

TEST_F(MultiProcessTraceViewerTest, ShowsTheLinesOfTheRingAndClearsNoFlag)
{
    const QStringList shown = run({"error"});
    auto ring = peek();
    EXPECT_EQ(shown, TraceLines(*ring));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[2].endsWith("line 3"));
    EXPECT_EQ(flags(*ring), 3);

    const QStringList listed = run({"--list"});
    const auto errorLine = std::find_if(listed.begin(), listed.end(),
                                        [](const QString& l) { return l.startsWith("error "); });
    ASSERT_NE(errorLine, listed.end());
    EXPECT_TRUE(errorLine->endsWith(" 3 entries")) << errorLine->toStdString();
    EXPECT_TRUE(errorLine->contains(CommonTraceFolder() + "LumError.log"));
    EXPECT_EQ(flags(*peek()), 3);
}

TEST_F(MultiProcessTraceViewerTest, FollowsNewLinesAsTheyArrive)
{
    QProcess viewer;
    viewer.start(program(), {"error", "--follow"});
    ASSERT_TRUE(viewer.waitForStarted(30000));
    QStringList seen;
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
    viewer.kill();
    viewer.waitForFinished(10000);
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
    EXPECT_FALSE(QFile::exists(CommonTraceFolder() + "LumInfoLog.log"));

    QFile foreign(CommonTraceFolder() + "LumHDSmartLog.log");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a ring");
    foreign.close();
    p.start(program(), {"hdsmart"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), "not a ring");
    EXPECT_TRUE(run({"--list"}).filter("hdsmart").value(0).contains("unreadable"));
}

} // namespace
