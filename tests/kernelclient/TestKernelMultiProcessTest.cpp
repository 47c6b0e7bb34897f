/*
 * Runs the test kernel as a separate process and talks to it through named shared memory, events
 * and inbox guards, with no kernel client in between. A kernel started with command-line options
 * counts as up once it prints "ready"; the client then writes a connect record into the kernel's
 * buffer and reads each answer out of an inbox named after its own GUID. The tests check the
 * answers to a connect under a script or a refused version, that a killed kernel's mutex
 * disappears so a new kernel can start, and that pings are answered on request.
 */
#include "diagnostics/Event.h"
#include "diagnostics/SharedMem.h"
#include "kernelclient/MsgData.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/ipc/Mutex.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

constexpr int Generous = 5000;

// Opens, rather than creates, the kernel's named mutex; a non-null result is taken as a running
// kernel.
bool kernelActive()
{
    return ipc::Mutex::Open(QStringLiteral("KERNEL_IS_ACTIVE"), nullptr, true) != nullptr;
}

// Returns the kernel only once its first output line is "ready", so callers can send right away; a
// failed start, no line in time or any other first line gives nullptr.
std::unique_ptr<QProcess> startKernel(const QStringList& args)
{
    auto kernel = std::make_unique<QProcess>();
    // The kernel's error output goes straight to the test's, while its standard output stays
    // readable here for the ready line.
    kernel->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kernel->start(QStringLiteral(FOCIMO_TESTKERNEL), args);
    if (!kernel->waitForStarted(Generous))
        return nullptr;
    QDeadlineTimer deadline(Generous);
    // Waits in 100 ms steps so the overall deadline holds even when output arrives in pieces.
    while (!kernel->canReadLine() && !deadline.hasExpired())
        kernel->waitForReadyRead(100);
    if (kernel->readLine().trimmed() != "ready")
        return nullptr;
    return kernel;
}

// The module's side of the channel done by hand, so that the test kernel is
// tried on its own: an inbox of its own, and writes into the kernel's.
class RawClient {
public:
    // Creates the module's event, guard and inbox, named with the upper-case braced GUID, before
    // anything is sent, so the kernel's answer to the connect has somewhere to go.
    RawClient() : m_guid(QUuid::createUuid())
    {
        const QString id = m_guid.toString(QUuid::WithBraces).toUpper();
        m_event = TEvent::Create(QStringLiteral("EVENT_") + id, false);
        m_semaphore = ipc::InboxGuard::Open(QStringLiteral("SEMAPHORE_") + id);
        m_inbox = std::make_unique<TSharedMem>(QStringLiteral("BUFFER_") + id, int(MsgDataSize));
    }

    // Opens the kernel's objects afresh on each send, so a restarted kernel is found again; fails
    // if any is missing or the kernel's inbox stays taken for the whole wait.
    bool send(std::uint32_t code)
    {
        auto semaphore = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"));
        auto event = TEvent::Create(QStringLiteral("KERNEL_EVENT"), false);
        TSharedMem buffer(QStringLiteral("KERNEL_BUFFER"), int(MsgDataSize));
        if (!semaphore || !event || !buffer.Buffer() || !semaphore->Take(Generous))
            return false;
        // A value-initialised record: all but the code, error and GUID stay zero, and the GUID
        // tells the kernel which inbox to answer.
        auto msg = std::make_unique<TMsgData>();
        msg->Msg = code;
        msg->ErrorMsg = Lum_NoError;
        msg->ModuleGUID = GuidToWire(m_guid);
        // The record is written whole before HandOver and Signal, so the kernel cannot wake to a
        // half-written buffer.
        std::memcpy(buffer.Buffer(), msg.get(), sizeof(TMsgData));
        semaphore->HandOver();
        event->Signal();
        return true;
    }

    // Waits until the kernel has handed a message over, then copies it out before releasing the
    // inbox, since the kernel may write the next one as soon as it is released.
    std::unique_ptr<TMsgData> receive()
    {
        // The event wakes; the guard says whether a message is there.
        QDeadlineTimer deadline(Generous);
        while (!m_semaphore->HandedOver()) {
            if (deadline.hasExpired())
                return nullptr;
            // Waits in 20 ms steps and looks at the guard again, so a signal that came early or
            // was missed costs at most one step.
            m_event->Wait(20);
        }
        auto msg = std::make_unique<TMsgData>();
        std::memcpy(msg.get(), m_inbox->Buffer(), sizeof(TMsgData));
        m_semaphore->Release();
        return msg;
    }

private:
    QUuid m_guid;
    std::unique_ptr<TEvent> m_event;
    std::unique_ptr<ipc::InboxGuard> m_semaphore;
    std::unique_ptr<TSharedMem> m_inbox;
};

} // namespace

TEST(TestKernelMultiProcess, AcceptsOrRefusesAModuleAndPlaysItsScript)
{
    QTemporaryFile script;
    ASSERT_TRUE(script.open());
    // Each script line becomes one message after the connect: a data message with code 33280 and 5
    // payload bytes, a warning with its text, a ping and a disconnect.
    script.write("data 33280 5\nwarning low disk\nping\ndisconnect\n");
    script.close();

    struct Case {
        QStringList args;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> expected; // Msg, ErrorMsg
    };
    // The script case expects five answers in script order; the refused case expects a single
    // error carrying the version error code instead of the connected message.
    const Case cases[] = {
        {{QStringLiteral("--script"), script.fileName()},
         {{Lum_Connected, Lum_NoError},
          {33280, Lum_NoError},
          {Lum_Warning, Lum_NoError},
          {Lum_Ping, Lum_NoError},
          {Lum_Disconnected, Lum_NoError}}},
        {{QStringLiteral("--refuse-version"), QStringLiteral("9.9.9.9")}, {{Lum_Error, Lum_VersionError}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        auto kernel = startKernel(c.args);
        ASSERT_TRUE(kernel);
        EXPECT_TRUE(kernelActive());
        RawClient client;
        ASSERT_TRUE(client.send(Lum_Connect));
        // Answers must come in exactly this order; a missing one fails once the receive deadline
        // passes.
        for (const auto& [code, errorCode] : c.expected) {
            auto msg = client.receive();
            ASSERT_TRUE(msg) << "waiting for " << code;
            EXPECT_EQ(msg->Msg, code);
            EXPECT_EQ(msg->ErrorMsg, errorCode);
            // The data message from the script must carry 5 bytes, the last of which is 4.
            if (code == 33280) {
                ASSERT_EQ(msg->Data.Size, 5);
                EXPECT_EQ(msg->Data.Data[4], 4);
            }
            if (code == Lum_Warning) {
                TShortText text{};
                // The warning's text arrives as a short text at the start of the payload: a length
                // byte, then the characters.
                std::memcpy(text.data(), msg->Data.Data, text.size());
                EXPECT_EQ(GetShortText(text), "low disk");
            }
        }
        // Each case starts its own kernel, so this one is killed and waited for before the next
        // starts.
        kernel->kill();
        kernel->waitForFinished(Generous);
    }
}

// The kernel's mutex goes with the kernel, also when it is killed outright:
// the next look finds no kernel, and a new kernel can take its place.
TEST(TestKernelMultiProcess, AKilledKernelIsSeenGoneAndCanBeRestarted)
{
    auto kernel = startKernel({});
    ASSERT_TRUE(kernel);
    EXPECT_TRUE(kernelActive());
    // The same client is used across both kernels: its inbox outlives the first kernel and is
    // answered by the second.
    RawClient client;
    ASSERT_TRUE(client.send(Lum_Connect));
    ASSERT_TRUE(client.receive());
    ::kill(pid_t(kernel->processId()), SIGKILL);
    ASSERT_TRUE(kernel->waitForFinished(Generous));
    // Polled rather than checked once, so the mutex may go a moment after the process has ended.
    EXPECT_TRUE(QTest::qWaitFor([] { return !kernelActive(); }, Generous));

    // A second kernel must start and take the named objects the killed one held.
    auto again = startKernel({});
    ASSERT_TRUE(again);
    EXPECT_TRUE(kernelActive());
    ASSERT_TRUE(client.send(Lum_Connect));
    auto msg = client.receive();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->Msg, Lum_Connected);
    again->kill();
    again->waitForFinished(Generous);
}

// With --answer-ping the kernel answers the connected module's every ping,
// which is what the round-trip benchmark times.
TEST(TestKernelMultiProcess, AnswersPingsOfTheConnectedModuleWhenAsked)
{
    // The number given after --answer-ping is the code each ping is answered with.
    auto kernel = startKernel({QStringLiteral("--answer-ping"), QStringLiteral("33280")});
    ASSERT_TRUE(kernel);
    RawClient client;
    ASSERT_TRUE(client.send(Lum_Connect));
    auto connected = client.receive();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->Msg, Lum_Connected);
    // Three rounds, so a kernel that answers only the first ping fails.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(client.send(Lum_Ping));
        auto answer = client.receive();
        ASSERT_TRUE(answer) << "round " << round;
        EXPECT_EQ(answer->Msg, 33280u);
        // Ping answers carry no payload.
        EXPECT_EQ(answer->Data.Size, 0);
    }
    kernel->kill();
    kernel->waitForFinished(Generous);
}
