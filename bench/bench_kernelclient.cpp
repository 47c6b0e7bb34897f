// The kernel channel against the test kernel process: the round trip of a
// Lum_Ping (the client writes it into the kernel's inbox, the kernel answers
// into the client's, the client thread hands the answer to this thread),
// beside a bare ping-pong of two processes through two process-shared
// semaphores that copies the same 136188-byte record in and out each way;
// and messages a second from the client to the kernel.
//
// Round trips report their median and 99th percentile as counters (µs); the
// floor runs first, and the ping's floor_ratio is its median over the
// floor's.
#include "bench/BenchMain.h"
#include "kernelclient/LumKernelCli.h"
#include "kernelclient/MsgData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t PingAnswer = 33280; // a data message: it reaches OnData
constexpr int Generous = 5000;

// The floor's median round trip of this run (s), for the ping's ratio; 0
// while the floor did not run (filtered out).
double g_floorMedian = 0;

// Returns the median (s), 0 without samples.
double reportPercentiles(benchmark::State& state, std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, std::size_t(q * samples.size()))]; };
    state.counters["median_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
    return at(0.5);
}

// The test kernel and one connected client, for the whole run.
class Channel {
public:
    Channel()
    {
        qputenv("FOCIMO_IPC_DIR", QFile::encodeName(m_dir.path() + "/ipc"));
        m_kernel.setStandardOutputFile(QProcess::nullDevice());
        m_kernel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_kernel.start(QStringLiteral(FOCIMO_TESTKERNEL),
                       {QStringLiteral("--answer-ping"), QString::number(PingAnswer)});
        if (!m_kernel.waitForStarted(Generous) || !waitUntil([] { return TLumKernelCli::KernelActive(); }))
            return;
        m_cli = std::make_unique<TLumKernelCli>();
        m_cli->SetModuleName(QStringLiteral("bench"));
        m_cli->OnConnected = [this](TLumKernelCli*, const QUuid&, const std::uint8_t*) { m_connected = true; };
        m_cli->OnData = [this](TLumKernelCli*, const QUuid&, std::uint32_t, int, int, const void*) { ++m_answers; };
        m_cli->SetActive(true);
        // The kernel makes its inbox just after its mutex: try until it is there.
        QDeadlineTimer deadline(Generous);
        while (!m_connected && !deadline.hasExpired()) {
            m_cli->Connect();
            waitUntil([this] { return m_connected; }, 200);
        }
    }
    ~Channel()
    {
        if (m_cli)
            m_cli->SetActive(false);
        m_cli.reset();
        m_kernel.kill();
        m_kernel.waitForFinished(Generous);
    }

    bool ready() const { return m_connected; }
    TLumKernelCli& cli() { return *m_cli; }

    // Sends a ping and waits until its answer was handed to this thread.
    bool ping()
    {
        const long before = m_answers;
        if (!m_cli->SendMsg(std::int32_t(Lum_Ping), std::int32_t(Lum_NoError), QUuid(), -1, 0, nullptr, false))
            return false;
        return waitUntil([&] { return m_answers != before; });
    }

    // Sleeps in the event loop until done, as an owner waits for the
    // kernel's answer (a spinning wait would take the processor from the
    // client thread and the kernel on a busy machine).
    template<typename Predicate>
    static bool waitUntil(Predicate done, int timeoutMs = Generous)
    {
        QDeadlineTimer deadline(timeoutMs);
        [[maybe_unused]] static QTimer* wake = [] {
            auto* t = new QTimer; // looks at the deadline now and then
            t->start(50);
            benchsupport::AtShutdown([t] { delete t; });
            return t;
        }();
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_kernel;
    std::unique_ptr<TLumKernelCli> m_cli;
    bool m_connected = false;
    long m_answers = 0;
};

Channel& channel()
{
    return benchsupport::Shared<Channel>();
}

// The floor: the same record copied into a shared buffer and out again each
// way, handed over by two process-shared semaphores.
struct PingPong {
    sem_t toChild;
    sem_t toParent;
    std::atomic<int> stop;
    TMsgData record;
};

void SemaphorePingPong_RoundTrip(benchmark::State& state)
{
    void* mapped = mmap(nullptr, sizeof(PingPong), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        state.SkipWithError("mmap failed");
        return;
    }
    auto* shared = static_cast<PingPong*>(mapped);
    sem_init(&shared->toChild, 1, 0);
    sem_init(&shared->toParent, 1, 0);
    new (&shared->stop) std::atomic<int>(0);
    const pid_t child = fork();
    if (child == 0) {
        auto local = std::make_unique<TMsgData>();
        for (;;) {
            while (sem_wait(&shared->toChild) != 0) { }
            if (shared->stop.load())
                _exit(0);
            std::memcpy(local.get(), &shared->record, sizeof(TMsgData));
            local->Msg = PingAnswer;
            std::memcpy(&shared->record, local.get(), sizeof(TMsgData));
            sem_post(&shared->toParent);
        }
    }
    auto out = std::make_unique<TMsgData>();
    auto in = std::make_unique<TMsgData>();
    out->Msg = Lum_Ping;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(&shared->record, out.get(), sizeof(TMsgData));
        sem_post(&shared->toChild);
        while (sem_wait(&shared->toParent) != 0) { }
        std::memcpy(in.get(), &shared->record, sizeof(TMsgData));
        benchmark::DoNotOptimize(in->Msg);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count());
    }
    shared->stop.store(1);
    sem_post(&shared->toChild);
    waitpid(child, nullptr, 0);
    sem_destroy(&shared->toChild);
    sem_destroy(&shared->toParent);
    munmap(mapped, sizeof(PingPong));
    g_floorMedian = reportPercentiles(state, samples);
}
BENCHMARK(SemaphorePingPong_RoundTrip)->UseManualTime();

void KernelPing_RoundTrip(benchmark::State& state)
{
    Channel& ch = channel();
    if (!ch.ready()) {
        state.SkipWithError("the test kernel did not accept the client");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!ch.ping()) {
            state.SkipWithError("a ping went unanswered");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count());
    }
    const double median = reportPercentiles(state, samples);
    if (g_floorMedian > 0 && median > 0)
        state.counters["floor_ratio"] = median / g_floorMedian;
}
BENCHMARK(KernelPing_RoundTrip)->UseManualTime();

// Messages of 64 bytes from the client into the kernel's inbox, one after
// the other; the run ends with a ping, so every message was read.
void KernelMessages_OneWay(benchmark::State& state)
{
    Channel& ch = channel();
    if (!ch.ready()) {
        state.SkipWithError("the test kernel did not accept the client");
        return;
    }
    std::uint8_t payload[64];
    for (std::size_t i = 0; i < sizeof payload; ++i)
        payload[i] = std::uint8_t(i);
    for (auto _ : state) {
        if (!ch.cli().SendMsg(33280, std::int32_t(Lum_NoError), QUuid(), 0, sizeof payload, payload, false)) {
            state.SkipWithError("a message was refused");
            break;
        }
    }
    if (!ch.ping())
        state.SkipWithError("the closing ping went unanswered");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KernelMessages_OneWay);

} // namespace
