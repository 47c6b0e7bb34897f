// The channel between a module and the kernel when either side is killed:
// the test kernel killed again and again at random moments of a two-way
// stream, and modules killed outright.
#include "kernelclient/LumKernelCli.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/ipc/Namespace.h"
#include "platform/ipc/SharedObject.h"
#include "tests/support/ChildProcess.h"
#include "tools/testkernel/StreamProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int Generous = 5000;
constexpr int DefaultKills = 200; // FOCIMO_KERNEL_KILLS asks for another number
constexpr int ReachedWithinMs = 1000;
constexpr int LongestStreamMs = 40;

QString guidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

// Runs this thread's events as they come for a while (QTest::qWait sleeps
// between its rounds, which would slow the stream down).
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The test kernel as a process.
class Kernel {
public:
    explicit Kernel(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FOCIMO_TESTKERNEL), args);
        m_ready = m_process.waitForStarted(Generous) && testsupport::WaitForChildLine(m_process, "ready", Generous);
    }
    ~Kernel() { killHard(); }
    bool ready() const { return m_ready; }
    void killHard()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(Generous);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The module's side of the stream the test kernel plays with --stream: each
// of its messages is sent again after every connect until the kernel
// acknowledges it, and each of the kernel's is acknowledged, again when it
// comes again. Anything the channel must never do goes to faults.
class StreamModule {
public:
    explicit StreamModule(TLumKernelCli& cli) : m_cli(cli)
    {
        cli.OnConnected = [this](TLumKernelCli*, const QUuid&, const std::uint8_t* info) {
            stream::Numbers in{};
            std::memcpy(&in, info, sizeof in);
            received(in);
            ++connections;
            if (m_outstanding == 0)
                m_outstanding = 1;
            send(stream::ClientMsg, m_outstanding);
        };
        cli.OnData = [this](TLumKernelCli*, const QUuid&, std::uint32_t msg, int, int size, const void* data) {
            stream::Numbers in{};
            if (size < int(sizeof in)) {
                faults << QStringLiteral("message %1 of %2 bytes").arg(msg).arg(size);
                return;
            }
            std::memcpy(&in, data, sizeof in);
            received(in);
            if (msg == stream::ClientAck)
                onAcknowledgement(in.number);
            else if (msg == stream::KernelMsg)
                onKernelMessage(in.number);
            else
                faults << QStringLiteral("message %1").arg(msg);
        };
        cli.OnError = [this](TLumKernelCli*, std::uint32_t code, const QString& text) {
            faults << QStringLiteral("error %1: %2").arg(code).arg(text);
        };
    }

    int connections = 0;
    std::vector<std::uint32_t> acknowledgedByKernel; // the module's messages, as their acknowledgements came
    std::vector<std::uint32_t> acknowledged; // the kernel's messages this side acknowledged
    std::set<std::pair<std::uint32_t, std::uint32_t>> read; // start and number of every kernel message read
    QStringList faults;

private:
    void received(const stream::Numbers& in)
    {
        if (!read.insert({in.start, in.sent}).second)
            faults << QStringLiteral("kernel message %1 of start %2 read twice").arg(in.sent).arg(in.start);
    }

    void onAcknowledgement(std::uint32_t number)
    {
        if (number == m_outstanding) {
            acknowledgedByKernel.push_back(number);
            send(stream::ClientMsg, ++m_outstanding);
        } else if (number > m_outstanding) {
            faults << QStringLiteral("acknowledgement of %1, not yet sent").arg(number);
        } // else: the kernel saw a message twice that was sent again
    }

    void onKernelMessage(std::uint32_t number)
    {
        const std::uint32_t last = acknowledged.empty() ? 0 : acknowledged.back();
        if (number == last + 1)
            acknowledged.push_back(number);
        else if (number > last + 1)
            faults << QStringLiteral("kernel message %1 after %2").arg(number).arg(last);
        send(stream::KernelAck, number); // again too: the kernel did not see the first
    }

    void send(std::uint32_t code, std::uint32_t number)
    {
        const stream::Numbers out{number, 0, ++m_sent};
        if (!m_cli.SendMsg(std::int32_t(code), std::int32_t(Lum_NoError), QUuid(), -1, sizeof out, &out, false))
            faults << QStringLiteral("message %1 refused").arg(code);
    }

    TLumKernelCli& m_cli;
    std::uint32_t m_outstanding = 0;
    std::uint32_t m_sent = 0;
};

// 1, 2, 3, ... without a gap or a repeat.
bool countsUp(const std::vector<std::uint32_t>& numbers)
{
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != i + 1)
            return false;
    }
    return true;
}

// A module that connects and then pings the kernel until killed, saying
// "answer" for every answer.
FOCIMO_CHILD_ROLE(pingingModule)
{
    TLumKernelCli cli;
    bool connected = false;
    cli.OnConnected = [&](TLumKernelCli*, const QUuid&, const std::uint8_t*) { connected = true; };
    cli.OnData = [](TLumKernelCli*, const QUuid&, std::uint32_t, int, int, const void*) {
        testsupport::SayToParent("answer");
    };
    cli.SetActive(true);
    QDeadlineTimer deadline(Generous);
    while (!connected && !deadline.hasExpired()) {
        cli.Connect();
        (void)QTest::qWaitFor([&] { return connected; }, 200);
    }
    ASSERT_TRUE(connected);
    testsupport::SayToParent(("connected " + guidText(cli.GUID())).toLatin1().constData());
    for (;;) {
        cli.SendMsg(std::int32_t(Lum_Ping), std::int32_t(Lum_NoError), QUuid(), -1, 0, nullptr, false);
        QTest::qWait(50);
    }
}

// A module that starts and ends.
FOCIMO_CHILD_ROLE(startingModule)
{
    TLumKernelCli cli;
    cli.SetActive(true);
    cli.SetActive(false);
}

} // namespace

// The kernel is killed 200 times at random moments of a two-way stream and
// started again on its record each time: while it writes the module's inbox,
// with the module's message unread in its own, anywhere. The module reaches
// every new kernel with its next Connect within a second; at the end each
// side has acknowledged every message of the other once, in order, and the
// channel neither lost nor repeated a message it had handed over.
TEST(KernelChannelMultiProcess, AKernelKilledAtAnyMomentOfAStreamLosesAndRepeatsNothing)
{
    const int kills = qEnvironmentVariableIntValue("FOCIMO_KERNEL_KILLS") > 0 ?
        qEnvironmentVariableIntValue("FOCIMO_KERNEL_KILLS") :
        DefaultKills;
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("stream.record"));
    TLumKernelCli cli;
    cli.SetModuleName(QStringLiteral("stream"));
    StreamModule module(cli);
    cli.SetActive(true);
    const QString id = guidText(cli.GUID());

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> streamMs(0, LongestStreamMs);
    int whileWriting = 0;
    int withUnreadMessage = 0;
    qint64 slowest = 0;
    for (int round = 0; round < kills; ++round) {
        Kernel kernel({QStringLiteral("--stream"), record, QStringLiteral("--dawdle")});
        ASSERT_TRUE(kernel.ready()) << "round " << round;
        QElapsedTimer reached;
        reached.start();
        const int before = module.connections;
        while (!cli.Connect() && reached.elapsed() < Generous)
            QTest::qWait(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return module.connections > before; }, Generous)) << "round " << round;
        slowest = std::max(slowest, reached.elapsed());
        EXPECT_LT(reached.elapsed(), ReachedWithinMs) << "round " << round;

        runEvents(streamMs(random));
        kernel.killHard();
        // Where the kill fell, as the guards tell.
        auto inbox = ipc::InboxGuard::Open(QStringLiteral("SEMAPHORE_") + id);
        auto kernelInbox = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"));
        ASSERT_TRUE(inbox && kernelInbox);
        whileWriting += !inbox->IsFree() && !inbox->HandedOver() ? 1 : 0;
        withUnreadMessage += kernelInbox->HandedOver() ? 1 : 0;
        if (HasFatalFailure())
            return;
    }
    QTest::qWait(300); // what the last kernel handed over reaches the module

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool whole = false;
    const QList<stream::Record> records = stream::ParseRecords(file.readAll(), &whole);
    EXPECT_TRUE(whole);
    int starts = 0;
    std::vector<std::uint32_t> got;
    std::vector<std::uint32_t> acked;
    std::set<std::uint32_t> readByKernel;
    std::set<std::pair<std::uint32_t, std::uint32_t>> handedOver;
    QStringList kernelFaults;
    for (const stream::Record& r : records) {
        if (stream::Is(r, "start"))
            ++starts;
        else if (stream::Is(r, "got"))
            got.push_back(r.first);
        else if (stream::Is(r, "acked"))
            acked.push_back(r.first);
        else if (stream::Is(r, "sent"))
            handedOver.insert({r.first, r.second});
        else if (!stream::Is(r, "recv"))
            kernelFaults << QStringLiteral("%1 %2 %3").arg(r.kind).arg(r.first).arg(r.second);
        else if (!readByKernel.insert(r.first).second)
            kernelFaults << QStringLiteral("module message %1 read twice").arg(r.first);
    }
    std::printf("%d kills: %d while the kernel wrote the module's inbox, %d with a message unread in its own; "
                "%zu module messages and %zu kernel messages acknowledged; slowest reconnect %lld ms\n",
                kills, whileWriting, withUnreadMessage, got.size(), module.acknowledged.size(),
                static_cast<long long>(slowest));
    EXPECT_EQ(starts, kills);
    // The kills fell where they do harm, too.
    EXPECT_GT(whileWriting, 0);
    EXPECT_GT(withUnreadMessage, 0);
    EXPECT_TRUE(kernelFaults.isEmpty()) << kernelFaults.join(u'\n').toStdString();
    EXPECT_TRUE(module.faults.isEmpty()) << module.faults.join(u'\n').toStdString();

    // Acknowledged once each, in order, and nothing acknowledged lost: the
    // other side acknowledged at most the one message more that a kill
    // left unanswered.
    EXPECT_TRUE(countsUp(got));
    EXPECT_TRUE(countsUp(module.acknowledgedByKernel));
    EXPECT_TRUE(module.acknowledgedByKernel.size() == got.size()
                || module.acknowledgedByKernel.size() + 1 == got.size());
    EXPECT_TRUE(countsUp(module.acknowledged));
    EXPECT_TRUE(countsUp(acked));
    EXPECT_TRUE(acked.size() == module.acknowledged.size() || acked.size() + 1 == module.acknowledged.size());
    // The stream went on between the kills.
    EXPECT_GT(got.size(), std::size_t(kills));
    EXPECT_GT(module.acknowledged.size(), std::size_t(kills));

    // Whatever a kernel handed over, the module read; a kernel's messages
    // came without a gap, up to the one a kill may have cut off halfway.
    for (const auto& message : handedOver)
        EXPECT_TRUE(module.read.count(message)) << "start " << message.first << " message " << message.second;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> perStart; // count, highest
    for (const auto& [start, sent] : module.read) {
        auto& [count, highest] = perStart[start];
        ++count;
        highest = std::max(highest, sent);
    }
    for (const auto& [start, numbers] : perStart)
        EXPECT_EQ(numbers.first, numbers.second) << "gap in the messages of start " << start;
}

// A module killed outright leaves its inbox objects without a holder, and
// nobody asks for its GUID again: the next program of the suite to start
// clears them away. What the living module and the kernel hold stays, and
// they go on talking.
TEST(KernelChannelMultiProcess, KilledModulesLeaveNoObjectsBehind)
{
    ASSERT_FALSE(ipc::ObjectFolder().isEmpty()); // this process clears nothing more
    Kernel kernel({QStringLiteral("--answer-ping"), QStringLiteral("33280")});
    ASSERT_TRUE(kernel.ready());
    std::vector<std::unique_ptr<QProcess>> modules;
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        modules.push_back(testsupport::StartChild(QStringLiteral("pingingModule")));
        QByteArray said;
        QDeadlineTimer deadline(Generous);
        while (!said.contains('\n') && modules.back()->waitForReadyRead(int(deadline.remainingTime())))
            said += modules.back()->readAllStandardOutput();
        const qsizetype at = said.indexOf("connected ");
        ASSERT_GE(at, 0) << said.toStdString();
        ids << QString::fromLatin1(said.mid(at + 10, 38));
    }
    const auto objectsOf = [](const QString& id) {
        int found = 0;
        for (const char* prefix : {"BUFFER_", "EVENT_", "SEMAPHORE_"})
            found += ipc::SharedObject::FileExists(QString::fromLatin1(prefix) + id) ? 1 : 0;
        return found;
    };
    for (int i = 0; i < 2; ++i) {
        ::kill(pid_t(modules[std::size_t(i)]->processId()), SIGKILL);
        ASSERT_TRUE(modules[std::size_t(i)]->waitForFinished(Generous));
        EXPECT_EQ(objectsOf(ids[i]), 3) << "nobody asked yet";
    }

    auto next = testsupport::StartChild(QStringLiteral("startingModule"));
    ASSERT_TRUE(next->waitForFinished(Generous * 4));
    EXPECT_EQ(next->exitCode(), 0);

    EXPECT_EQ(objectsOf(ids[0]), 0);
    EXPECT_EQ(objectsOf(ids[1]), 0);
    EXPECT_EQ(objectsOf(ids[2]), 3);
    for (const char* name : {"KERNEL_IS_ACTIVE", "KERNEL_EVENT", "KERNEL_BUFFER", "KERNEL_SEMAPHORE"})
        EXPECT_TRUE(ipc::SharedObject::FileExists(QString::fromLatin1(name))) << name;
    QProcess& living = *modules[2];
    living.readAllStandardOutput();
    EXPECT_TRUE(testsupport::WaitForChildLine(living, "answer", Generous));
    ::kill(pid_t(living.processId()), SIGKILL);
    living.waitForFinished(Generous);
}
