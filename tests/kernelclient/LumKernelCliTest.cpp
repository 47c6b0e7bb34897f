#include "kernelclient/LumKernelCli.h"

#include "diagnostics/Tracer.h"
#include "platform/ipc/InboxGuard.h"
#include "utilities/AnsiCodePage.h"
#include "utilities/MessageHook.h"
#include "utilities/SystemUtils.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr int Generous = 5000;

// The kernel as a process, with what it printed so far.
class KernelProcess {
public:
    explicit KernelProcess(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FOCIMO_TESTKERNEL), args);
        m_ready = m_process.waitForStarted(Generous) && waitFor("ready");
    }
    ~KernelProcess()
    {
        m_process.kill();
        m_process.waitForFinished(Generous);
    }
    bool ready() const { return m_ready; }
    // Waits until a line containing the text was printed.
    bool waitFor(const QByteArray& text, int timeout = Generous)
    {
        QDeadlineTimer deadline(timeout);
        for (;;) {
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains(text))
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20); // the client's queue ticks on this thread meanwhile
        }
    }
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    // The whole line that begins with the text, once it was printed.
    QByteArray line(const QByteArray& start)
    {
        if (!waitFor(start))
            return QByteArray();
        const QByteArray all = output();
        const qsizetype from = all.indexOf(start);
        const qsizetype end = all.indexOf('\n', from);
        return end < 0 ? QByteArray() : all.mid(from, end - from);
    }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(Generous);
    }

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

QString scriptFile(QTemporaryFile& file, const char* text)
{
    file.open();
    file.write(text);
    file.close();
    return file.fileName();
}

// What reached the owner, one line per event, in order.
struct Recorder {
    QStringList events;

    void bind(TLumKernelCli& cli)
    {
        cli.OnConnected = [this](TLumKernelCli*, const QUuid&, const std::uint8_t*) { events << "connected"; };
        cli.OnDisconnected = [this](TLumKernelCli*, const QUuid&) { events << "disconnected"; };
        cli.OnData = [this](TLumKernelCli*, const QUuid&, std::uint32_t Msg, int, int DataSize, const void* Data) {
            const auto* bytes = static_cast<const std::uint8_t*>(Data);
            bool counting = true;
            for (int i = 0; i < DataSize; ++i)
                counting = counting && bytes[i] == std::uint8_t(i);
            events << QStringLiteral("data %1 %2%3").arg(Msg).arg(DataSize).arg(counting ? "" : " damaged");
        };
        cli.OnWarning = [this](TLumKernelCli*, std::uint32_t, const QString& text) { events << "warning " + text; };
        cli.OnFatalError = [this](TLumKernelCli*, std::uint32_t, const QString& text) { events << "fatal " + text; };
        cli.OnError = [this](TLumKernelCli*, std::uint32_t code, const QString& text) {
            events << QStringLiteral("error %1 %2").arg(code).arg(text);
        };
        cli.OnVersionError = [this](TLumKernelCli*, const QString& text) { events << "version " + text; };
    }
};

QByteArray received(std::uint32_t code, const TLumKernelCli& cli)
{
    return QStringLiteral("received %1 %2").arg(code).arg(cli.GUID().toString(QUuid::WithBraces).toUpper()).toLatin1();
}

// One "key=value" of a line the test kernel printed.
QByteArray field(const QByteArray& line, const char* key)
{
    for (const QByteArray& word : line.split(' ')) {
        if (word.startsWith(QByteArray(key) + '='))
            return word.mid(qsizetype(std::strlen(key)) + 1);
    }
    return "(none)";
}

} // namespace

// The kernel writes a run of messages while the owner's thread sleeps: the
// client thread copies each out (the used part, to the last byte of a full
// payload) and frees the inbox at once, so the kernel is never held up, and
// the owner sees them afterwards in their order. The kernel's ping is
// answered only while PingRequest is set.
TEST(KernelCliMultiProcess, EventsArriveInOrderWhileTheOwnerIsBusy)
{
    QTemporaryFile script;
    scriptFile(script,
               "sleep 500\ndata 33280 5\ndata 33281 136000\nwarning low disk\nerror 33800\nmessage 40000\n"
               "data 33282 100000 compressed\nping\ndisconnect\n");
    for (const bool pingRequest : {true, false}) {
        SCOPED_TRACE(pingRequest ? "answering pings" : "not answering pings");
        KernelProcess kernel({QStringLiteral("--script"), script.fileName()});
        ASSERT_TRUE(kernel.ready());
        QWidget owner;
        owner.show();
        auto* cli = new TLumKernelCli(&owner);
        cli->CloseProgByDisconnected = true;
        cli->PingRequest = pingRequest;
        cli->SetModuleName(QStringLiteral("tester"));
        Recorder recorder;
        recorder.bind(*cli);
        cli->SetActive(true);
        ASSERT_TRUE(TLumKernelCli::KernelActive());
        ASSERT_TRUE(cli->Connect());
        ASSERT_TRUE(kernel.waitFor(received(Lum_Connect, *cli)));

        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, Generous));

        // Busy: no event is handled while the kernel writes everything.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        EXPECT_EQ(recorder.events, QStringList({"connected"}));

        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("disconnected"); }, Generous));
        EXPECT_EQ(recorder.events,
                  QStringList({"connected", "data 33280 5", "data 33281 136000", "warning low disk",
                               "error 33800 Unable to set system time",
                               "error 0 Unkwon KernelMessage(40000) in module \"KERNEL\"", "data 33282 100000",
                               "disconnected"}));
        EXPECT_FALSE(cli->IsConnected());
        EXPECT_EQ(kernel.waitFor(received(Lum_Ping, *cli), 500), pingRequest);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !owner.isVisible(); }, Generous)) << "owner closed on disconnect";
        cli->SetActive(false);
    }
}

// Stop ends the reader within its wait even while the kernel keeps writing,
// hands over what was read before OnDeActivate, and nothing after it.
TEST(KernelCliMultiProcess, StopDeliversWhatWasReadThenDeactivates)
{
    QTemporaryFile script;
    QByteArray lines = "sleep 300\n";
    for (int i = 0; i < 10; ++i)
        lines += "data 33280 3\n";
    lines += "sleep 3000\n";
    for (int i = 0; i < 50; ++i)
        lines += "data 33281 3\n";
    scriptFile(script, lines.constData());
    KernelProcess kernel({QStringLiteral("--script"), script.fileName()});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    Recorder recorder;
    recorder.bind(cli);
    cli.OnDeActivate = [&](TLumKernelCli*, const QUuid&) { recorder.events << "deactivated"; };
    cli.SetActive(true);
    ASSERT_TRUE(cli.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, Generous));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // busy while the ten come
    cli.SetActive(false);
    QStringList expected{"connected"};
    for (int i = 0; i < 10; ++i)
        expected << "data 33280 3";
    expected << "deactivated";
    EXPECT_EQ(recorder.events, expected);
    QTest::qWait(300);
    EXPECT_EQ(recorder.events, expected);
}

TEST(KernelCliMultiProcess, AVersionRefusalReachesOnVersionError)
{
    KernelProcess kernel({QStringLiteral("--refuse-version"), QStringLiteral("9.8.7.6")});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    Recorder recorder;
    recorder.bind(cli);
    cli.SetActive(true);
    ASSERT_TRUE(cli.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, Generous));
    EXPECT_EQ(recorder.events, QStringList({"version 9.8.7.6"}));
    EXPECT_FALSE(cli.IsConnected());
}

// 136001 bytes are compressed although nobody asked; 200000 bytes that do
// not compress become a buffer-overflow error to the kernel.
TEST(KernelCliMultiProcess, LargePayloadsAreCompressedOrReportedAsOverflow)
{
    KernelProcess kernel({});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    cli.SetActive(true);
    std::vector<std::uint8_t> compressible(136001, 7);
    ASSERT_TRUE(cli.SendMsg(33280, Lum_NoError, QUuid(), -1, int(compressible.size()), compressible.data(), false));
    ASSERT_TRUE(kernel.waitFor(received(33280, cli) + " error=33792 size="));
    ASSERT_TRUE(kernel.waitFor("compressed=1"));

    std::vector<std::uint8_t> noise(200000);
    std::mt19937 random(42);
    for (auto& byte : noise)
        byte = std::uint8_t(random());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cli.SendMsg(33281, Lum_NoError, QUuid(), -1, int(noise.size()), noise.data(), false); },
        Generous));
    EXPECT_TRUE(kernel.waitFor(received(Lum_Error, cli) + " error=33802 size=0 compressed=0"));
}

// While the kernel's inbox is taken, messages wait in the queue and go out
// in their order once it is free. A kernel killed outright is seen gone at
// once; the client frees the inbox the dead kernel held, says so in its
// error log, and reaches a restarted kernel with its next Connect.
TEST(KernelCliMultiProcess, QueuesWhileBusyAndReachesARestartedKernel)
{
    auto kernel = std::make_unique<KernelProcess>(QStringList());
    ASSERT_TRUE(kernel->ready());
    TLumKernelCli cli;
    cli.SetDescription(QStringLiteral("queue test"));
    Recorder recorder;
    recorder.bind(cli);
    cli.SetActive(true);

    auto inbox = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"));
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(inbox->Take(Generous)); // another writer is busy with the inbox
    for (std::int32_t msg : {33301, 33302, 33303})
        EXPECT_TRUE(cli.SendMsg(msg, Lum_NoError, QUuid(), -1, 0, nullptr, false));
    QTest::qWait(300);
    EXPECT_FALSE(kernel->output().contains("received 3330"));
    inbox->Release();
    ASSERT_TRUE(kernel->waitFor(received(33303, cli)));
    const QByteArray output = kernel->output();
    EXPECT_LT(output.indexOf(received(33301, cli)), output.indexOf(received(33302, cli)));
    EXPECT_LT(output.indexOf(received(33302, cli)), output.indexOf(received(33303, cli)));

    kernel->killHard();
    EXPECT_TRUE(QTest::qWaitFor([] { return !TLumKernelCli::KernelActive(); }, 1000));
    EXPECT_FALSE(cli.Connect());
    // The first message fills the inbox nobody reads; the next ones wait.
    for (std::int32_t msg : {33304, 33305})
        EXPECT_TRUE(cli.SendMsg(msg, Lum_NoError, QUuid(), -1, 0, nullptr, false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QStringList lines;
            cli.ErrorTracer()->CopyAllEntrysToList(&lines);
            return lines.join('\n').contains("Reset write protect in TLumKernelCli.OnDoSendMsg");
        },
        Generous))
        << [&] {
               QStringList lines;
               cli.ErrorTracer()->CopyAllEntrysToList(&lines);
               return lines.join('\n').toStdString();
           }();

    kernel = std::make_unique<KernelProcess>(QStringList());
    ASSERT_TRUE(kernel->ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cli.Connect(); }, Generous));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("connected"); }, Generous));
    EXPECT_TRUE(cli.IsConnected());
}

// A running kernel that is slow to read keeps what waits in its inbox:
// messages queue behind it and follow in their order. Only the inbox of a
// kernel that is gone is freed by force.
TEST(KernelCliMultiProcess, AKernelThatReadsLateLosesNothing)
{
    QTemporaryFile script;
    KernelProcess kernel({QStringLiteral("--script"), scriptFile(script, "sleep 2500\n")});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    Recorder recorder;
    recorder.bind(cli);
    cli.SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cli.Connect(); }, Generous));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("connected"); }, Generous));
    const auto resets = [&] {
        QStringList lines;
        cli.ErrorTracer()->CopyAllEntrysToList(&lines);
        return lines.filter(QStringLiteral("Reset write protect")).size();
    };
    const auto resetsBefore = resets();
    // The kernel sleeps after its answer: the first message waits in its
    // inbox, the others in the queue, longer than ten tries.
    for (std::int32_t msg : {33301, 33302, 33303})
        EXPECT_TRUE(cli.SendMsg(msg, Lum_NoError, QUuid(), -1, 0, nullptr, false));
    ASSERT_TRUE(kernel.waitFor(received(33303, cli), Generous));
    const QByteArray output = kernel.output();
    EXPECT_GE(output.indexOf(received(33301, cli)), 0);
    EXPECT_LT(output.indexOf(received(33301, cli)), output.indexOf(received(33302, cli)));
    EXPECT_LT(output.indexOf(received(33302, cli)), output.indexOf(received(33303, cli)));
    EXPECT_EQ(resets(), resetsBefore);
}

// What the kernel finds in the record: the texts in the system's code page
// (Windows-1252: the euro sign is byte 0x80), the description trimmed and
// the name not, each cut to 25 characters, and with Connect the payload set
// before the start. The activation record trims both texts.
TEST(KernelCliMultiProcess, TheKernelFindsTheTextsAndThePayloadAsSet)
{
    KernelProcess kernel({});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    cli.SetDescription(QStringLiteral("  Kasse \u20AC 1  "));
    cli.SetModuleName(QStringLiteral(" kasse \u20AC "));
    const std::uint8_t login[] = {1, 2, 3, 0x80};
    cli.SetData(sizeof login, login);
    QStringList activated;
    cli.OnActivate = [&](TLumKernelCli*, const QUuid&, const TMsgData& msg) {
        activated << GetShortText(msg.Description) << GetShortText(msg.Name) << QString::number(msg.Data.Size);
    };
    cli.SetActive(true);
    EXPECT_EQ(activated, QStringList({"Kasse \u20AC 1", "KASSE \u20AC", "4"}));

    ASSERT_TRUE(cli.Connect());
    const QByteArray connect = kernel.line(received(Lum_Connect, cli));
    EXPECT_EQ(field(connect, "size"), "4") << connect.toStdString();
    EXPECT_EQ(field(connect, "data"), "01020380");
    EXPECT_EQ(field(connect, "description"), QByteArray("Kasse \x80 1").toHex());
    EXPECT_EQ(field(connect, "name"), QByteArray(" KASSE \x80 ").toHex());

    ASSERT_TRUE(cli.SendMsg(33280, Lum_NoError, QUuid(), -1, 0, nullptr, false));
    const QByteArray message = kernel.line(received(33280, cli));
    EXPECT_EQ(field(message, "description"), QByteArray("Kasse \x80 1").toHex()) << message.toStdString();
    EXPECT_EQ(field(message, "name"), QByteArray(" KASSE \x80 ").toHex());

    cli.SetModuleName(QStringLiteral(" ") + QString(30, u'n'));
    ASSERT_TRUE(cli.SendMsg(33281, Lum_NoError, QUuid(), -1, 0, nullptr, false));
    EXPECT_EQ(field(kernel.line(received(33281, cli)), "name"), (" " + QByteArray(24, 'N')).toHex());
    cli.SetActive(false);
}

// The kernel's texts are in the system's code page too: its warnings, its
// fatal errors, its name in a report of an unknown message, and the version
// it names when it refuses a module.
TEST(KernelCliMultiProcess, TheKernelsTextsAreReadInTheSystemCodePage)
{
    QTemporaryFile script;
    scriptFile(script,
               "warning Lager \xE2\x82\xAC voll\nfatal Platte \xE2\x80\x93 defekt\nmessage 40000\ndisconnect\n");
    {
        KernelProcess kernel(
            {QStringLiteral("--script"), script.fileName(), QStringLiteral("--name"), QStringLiteral("KERN\u20ACL")});
        ASSERT_TRUE(kernel.ready());
        TLumKernelCli cli;
        Recorder recorder;
        recorder.bind(cli);
        cli.SetActive(true);
        ASSERT_TRUE(cli.Connect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("disconnected"); }, Generous));
        EXPECT_EQ(recorder.events,
                  QStringList({"connected", "warning Lager \u20AC voll", "fatal Platte \u2013 defekt",
                               "error 0 Unkwon KernelMessage(40000) in module \"KERN\u20ACL\"", "disconnected"}));
        cli.SetActive(false);
    }
    KernelProcess kernel({QStringLiteral("--refuse-version"), QStringLiteral("9.8.7.6 \u20AC")});
    ASSERT_TRUE(kernel.ready());
    TLumKernelCli cli;
    Recorder recorder;
    recorder.bind(cli);
    cli.SetActive(true);
    ASSERT_TRUE(cli.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, Generous));
    EXPECT_EQ(recorder.events, QStringList({"version 9.8.7.6 \u20AC"}));
}

// Remote mode: the formatted messages go to the owner, and the answers it
// feeds back are dispatched as the kernel's.
TEST(KernelCli, RemoteModeHandsMessagesToTheOwner)
{
    TLumKernelCli cli;
    cli.SetConnectType(TConnectType::ctLAN_T1);
    cli.SetRemoteIdent(QStringLiteral("remote-id"));
    std::vector<std::uint32_t> carried;
    cli.OnKernelMsgData = [&](TLumKernelCli*, const TMsgData& msg) {
        carried.push_back(msg.Msg);
        EXPECT_EQ(GetIdent(msg), "remote-id");
    };
    Recorder recorder;
    recorder.bind(cli);
    EXPECT_FALSE(cli.Connect()) << "not active";
    cli.SetActive(true);
    EXPECT_TRUE(cli.Connect());
    EXPECT_TRUE(cli.SendMsg(33290, Lum_NoError, QUuid(), 2, 0, nullptr, false));
    EXPECT_EQ(carried, (std::vector<std::uint32_t>{Lum_Connect, 33290}));

    auto answer = std::make_unique<TMsgData>();
    answer->Msg = Lum_Connected;
    cli.SetKernelCliMsgData(*answer);
    answer->Msg = 33280;
    answer->Data.Size = 3;
    answer->Data.Data[1] = 1;
    answer->Data.Data[2] = 2;
    cli.SetKernelCliMsgData(*answer);
    EXPECT_EQ(recorder.events, QStringList({"connected", "data 33280 3"}));
    EXPECT_TRUE(cli.IsConnected());
}

// Remote mode only: who works at this end goes out as three short strings
// of 61 bytes in the system's code page; a long name is cut to 60
// characters.
TEST(KernelCli, NetworkUserInfosGoOutInRemoteModeOnly)
{
    TLumKernelCli cli;
    std::vector<std::unique_ptr<TMsgData>> carried;
    cli.OnKernelMsgData = [&](TLumKernelCli*, const TMsgData& msg) {
        carried.push_back(std::make_unique<TMsgData>(msg));
    };
    cli.SetActive(true);
    EXPECT_FALSE(cli.SendNetworkUserInfos(QStringLiteral("anna"))) << "local mode";
    cli.SetActive(false);

    cli.SetConnectType(TConnectType::ctLAN_T1);
    cli.SetActive(true);
    ASSERT_TRUE(cli.SendNetworkUserInfos(QString(70, u'x')));
    ASSERT_TRUE(cli.SendNetworkUserInfos(QStringLiteral("J\u00F6rg \u20AC \u03A9")));
    ASSERT_EQ(carried.size(), 2u);
    const TMsgData& msg = *carried.front();
    EXPECT_EQ(msg.Msg, Lum_NetworkUserInfos);
    EXPECT_EQ(msg.ErrorMsg, Lum_NoError);
    EXPECT_EQ(msg.Camera, -1);
    ASSERT_EQ(msg.Data.Size, 183);
    EXPECT_EQ(msg.Data.Compressed, 0);
    const auto infoField = [&](const TMsgData& m, int i) {
        const std::uint8_t* f = m.Data.Data + 61 * i;
        return QByteArray(reinterpret_cast<const char*>(f + 1), f[0]);
    };
    EXPECT_EQ(infoField(msg, 0), QByteArray(60, 'x'));
    EXPECT_EQ(infoField(msg, 1), ansi::FromUnicode(GetUserNameStr()));
    EXPECT_EQ(infoField(msg, 2), ansi::FromUnicode(GetComputerNameStr()));
    EXPECT_EQ(infoField(*carried.back(), 0), QByteArray("J\xF6rg \x80 ?"));
    cli.SetActive(false);
}

// At a remote end every logged error beeps four times; a local client only
// logs. The error here: a message waits in the inbox of a kernel that does
// not run, so the queue gives up.
TEST(KernelCli, RemoteErrorsBeepFourTimes)
{
    std::vector<std::pair<int, int>> beeps;
    const TBeepHook before = SetBeepHook([&](int frequency, int ms) { beeps.emplace_back(frequency, ms); });
    auto inbox = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"));
    ASSERT_TRUE(inbox);
    ASSERT_TRUE(inbox->Take(Generous));
    ASSERT_TRUE(inbox->HandOver());
    for (const TConnectType type : {TConnectType::ctLAN_T1, TConnectType::ctLocal}) {
        const bool remote = type != TConnectType::ctLocal;
        SCOPED_TRACE(remote ? "remote" : "local");
        beeps.clear();
        TLumKernelCli cli;
        cli.SetConnectType(type);
        cli.OnKernelMsgData = [](TLumKernelCli*, const TMsgData&) {};
        cli.SetActive(true);
        // The error log is shared: count the resets, do not just look for one.
        const auto resets = [&] {
            QStringList lines;
            cli.ErrorTracer()->CopyAllEntrysToList(&lines);
            return lines.filter(QStringLiteral("Reset write protect")).size();
        };
        const auto resetsBefore = resets();
        EXPECT_TRUE(cli.SendMsg(33301, Lum_NoError, QUuid(), -1, 0, nullptr, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return resets() > resetsBefore; }, Generous));
        // The reset gave the inbox back and the remote message went through;
        // take the inbox again for the local round.
        if (remote) {
            ASSERT_TRUE(inbox->Take(Generous));
            ASSERT_TRUE(inbox->HandOver());
        }
        const std::vector<std::pair<int, int>> expected = remote ?
            std::vector<std::pair<int, int>>{{3000, 100}, {1000, 100}, {3000, 100}, {1000, 100}} :
            std::vector<std::pair<int, int>>{};
        EXPECT_EQ(beeps, expected);
        cli.SetActive(false);
    }
    inbox->Release();
    SetBeepHook(before);
}

// A damaged record never makes the client read past the payload: a size
// beyond it, or below zero, is an error, and a compressed payload that does
// not inflate is dropped.
TEST(KernelCli, DamagedRecordsGiveAClearResult)
{
    TLumKernelCli cli;
    cli.SetConnectType(TConnectType::ctLAN_T1);
    Recorder recorder;
    recorder.bind(cli);
    cli.SetActive(true);
    auto msg = std::make_unique<TMsgData>();
    std::memset(msg->Data.Data, 0xFF, MaxPayload);
    struct Case {
        std::uint32_t code;
        std::uint32_t error;
        std::int32_t size;
        std::uint8_t compressed;
        const char* expected; // nullptr: nothing
    };
    const Case cases[] = {
        {33280, Lum_NoError, 136001, 0, "error 0 Wrong data size (136001) of KernelMessage(33280)"},
        {33280, Lum_NoError, -5, 0, "error 0 Wrong data size (-5) of KernelMessage(33280)"},
        {33280, Lum_NoError, 100, 1, nullptr},
        {Lum_Error, Lum_VersionError, 1 << 30, 0, "version"},
        {Lum_Warning, Lum_NoError, 0, 0, "warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        recorder.events.clear();
        msg->Msg = c.code;
        msg->ErrorMsg = c.error;
        msg->Data.Size = c.size;
        msg->Data.Compressed = c.compressed;
        cli.SetKernelCliMsgData(*msg);
        if (!c.expected) {
            EXPECT_TRUE(recorder.events.isEmpty());
            continue;
        }
        ASSERT_EQ(recorder.events.size(), 1);
        EXPECT_TRUE(recorder.events.front().startsWith(c.expected)) << recorder.events.front().left(80).toStdString();
    }
}

TEST(KernelCli, PropertiesAndStop)
{
    TLumKernelCli cli;
    cli.SetModuleName(QStringLiteral("lower"));
    EXPECT_EQ(cli.ModuleName(), "LOWER");
    EXPECT_EQ(cli.IPAddress(), "127.0.0.1");
    cli.SetIPAddress(QStringLiteral("localhost"));
    EXPECT_EQ(cli.IPAddress(), "127.0.0.1");
    cli.SetIPAddress(QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(cli.IPAddress(), "255.255.255.255");
    cli.SetIPAddress(QStringLiteral("10.0.0.2"));
    EXPECT_EQ(cli.IPAddress(), "10.0.0.2");

    QUuid activated;
    QUuid deactivated;
    cli.OnActivate = [&](TLumKernelCli*, const QUuid& guid, const TMsgData& msg) {
        activated = guid;
        EXPECT_EQ(msg.Msg, Lum_Connect);
        EXPECT_EQ(GetShortText(msg.Name), "LOWER");
    };
    cli.OnDeActivate = [&](TLumKernelCli*, const QUuid& guid) { deactivated = guid; };
    cli.SetActive(true);
    EXPECT_FALSE(activated.isNull());
    EXPECT_EQ(cli.GUID(), activated);
    // No kernel: Connect fails quietly.
    EXPECT_FALSE(TLumKernelCli::KernelActive());
    EXPECT_FALSE(cli.Connect());
    cli.SetActive(false);
    EXPECT_EQ(deactivated, activated);
    const QUuid first = activated;
    cli.SetActive(true);
    EXPECT_NE(cli.GUID(), first) << "a new identity at every start";
}
