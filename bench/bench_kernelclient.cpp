// The kernel channel against the test kernel process: the round trip of a
// Lum_Ping (the client writes it into the kernel's inbox, the kernel answers
// into the client's, the client thread hands the answer to this thread),
// beside a bare ping-pong of two processes through two process-shared
// semaphores that copies the same 136188-byte record in and out each way;
// and messages a second from the client to the kernel.
//
// Round trips report their median and 99th percentile as counters (µs); the
// ping also runs the floor between its round trips and reports the ratio of
// the medians (floor_ratio).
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
// way, handed over by two process-shared semaphores, with a child process
// that answers.
class Floor {
public:
    Floor()
    {
        void* mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        m_shared = static_cast<Shared*>(mapped);
        sem_init(&m_shared->toChild, 1, 0);
        sem_init(&m_shared->toParent, 1, 0);
        new (&m_shared->stop) std::atomic<int>(0);
        // Made before the fork: the child of a process with threads
        // allocates nothing.
        auto local = std::make_unique<TMsgData>();
        m_child = fork();
        if (m_child == 0) {
            for (;;) {
                while (sem_wait(&m_shared->toChild) != 0) { }
                if (m_shared->stop.load())
                    _exit(0);
                std::memcpy(local.get(), &m_shared->record, sizeof(TMsgData));
                local->Msg = PingAnswer;
                std::memcpy(&m_shared->record, local.get(), sizeof(TMsgData));
                sem_post(&m_shared->toParent);
            }
        }
        m_out->Msg = Lum_Ping;
    }
    ~Floor()
    {
        if (!m_shared)
            return;
        if (m_child > 0) {
            m_shared->stop.store(1);
            sem_post(&m_shared->toChild);
            waitpid(m_child, nullptr, 0);
        }
        sem_destroy(&m_shared->toChild);
        sem_destroy(&m_shared->toParent);
        munmap(m_shared, sizeof(Shared));
    }
    bool ready() const { return m_shared && m_child > 0; }

    // One round trip; its time (s).
    double roundTrip()
    {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(&m_shared->record, m_out.get(), sizeof(TMsgData));
        sem_post(&m_shared->toChild);
        while (sem_wait(&m_shared->toParent) != 0) { }
        std::memcpy(m_in.get(), &m_shared->record, sizeof(TMsgData));
        benchmark::DoNotOptimize(m_in->Msg);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    struct Shared {
        sem_t toChild;
        sem_t toParent;
        std::atomic<int> stop;
        TMsgData record;
    };
    Shared* m_shared = nullptr;
    pid_t m_child = -1;
    std::unique_ptr<TMsgData> m_out = std::make_unique<TMsgData>();
    std::unique_ptr<TMsgData> m_in = std::make_unique<TMsgData>();
};

void SemaphorePingPong_RoundTrip(benchmark::State& state)
{
    Floor floor;
    if (!floor.ready()) {
        state.SkipWithError("the floor's child did not start");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const double took = floor.roundTrip();
        state.SetIterationTime(took);
        samples.push_back(took);
    }
    reportPercentiles(state, samples);
}
BENCHMARK(SemaphorePingPong_RoundTrip)->UseManualTime();

// Every Block pings are followed, outside their time, by Block round trips
// of the floor, so that both meet the same load: floor_ratio is the ping's
// median over the floor's of the same stretch of time. (Blocks, not one
// each: a floor round trip between two pings takes the caches and the
// processors from the channel and makes the pings slower.)
void KernelPing_RoundTrip(benchmark::State& state)
{
    constexpr std::size_t Block = 256;
    Channel& ch = channel();
    if (!ch.ready()) {
        state.SkipWithError("the test kernel did not accept the client");
        return;
    }
    Floor floor;
    if (!floor.ready()) {
        state.SkipWithError("the floor's child did not start");
        return;
    }
    std::vector<double> samples;
    std::vector<double> floorSamples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!ch.ping()) {
            state.SkipWithError("a ping went unanswered");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count());
        if (samples.size() % Block == 0) {
            for (std::size_t i = 0; i < Block; ++i)
                floorSamples.push_back(floor.roundTrip());
        }
    }
    if (floorSamples.empty()) { // a short run: the floor once all the same
        for (std::size_t i = 0; i < std::min<std::size_t>(Block, std::max<std::size_t>(samples.size(), 16)); ++i)
            floorSamples.push_back(floor.roundTrip());
    }
    const double median = reportPercentiles(state, samples);
    std::sort(floorSamples.begin(), floorSamples.end());
    if (median > 0 && !floorSamples.empty()) {
        const double floorMedian = floorSamples[floorSamples.size() / 2];
        state.counters["floor_median_us"] = floorMedian * 1e6;
        state.counters["floor_ratio"] = median / floorMedian;
    }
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
