// The trace ring: Add by one writer, beside its floor (the same robust
// process-shared mutex taken and given back bare around a copy of one
// 288-byte entry into a shared ring; Add_SingleWriter's floor_ratio is the
// floor's rate over its own), by two processes at once, and full reads.
// Entries follow each other within a second, so the flush (at most once a
// second) falls on few of them. Run with TZ unset, as users run it.
#include "diagnostics/IPCTracer.h"
#include "diagnostics/TraceText.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture()
    {
        qputenv("FOCIMO_IPC_DIR", QFile::encodeName(dir.path() + "/ipc"));
        file = dir.path() + "/LumBench.log";
    }
    std::unique_ptr<TIPCTracer> open() const
    {
        return std::make_unique<TIPCTracer>("BENCH_TRACE_BUFFER", "BENCH_TRACE_MUTEX", "BENCH_TRACE_EVENT", file, 1);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

const QString Module = QStringLiteral("KernelClient");
const QString Object = QStringLiteral("TLumKernelCli");
const QString Message = QStringLiteral("Connect to kernel accepted, client 7 of 12, queue length 3, ping 0.4 ms");

// Adds a second measured by the floor, for Add_SingleWriter's ratio; 0
// while the floor did not run (filtered out).
double g_floorPerSecond = 0;

// Both run on the processor from start to end: their own processor time
// compares them even while other work takes turns with them.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The floor: what an add cannot do without. The same lock as the ring's
// (robust, process-shared, recursive), uncontended, and one entry copied
// into the next slot of a shared ring and numbered.
void Floor_LockAndCopyEntry(benchmark::State& state)
{
    struct Shared {
        pthread_mutex_t mutex;
        std::int32_t next;
        TEntry ring[TraceSlots];
    };
    void* mapped = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        state.SkipWithError("mmap failed");
        return;
    }
    auto* shared = static_cast<Shared*>(mapped);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&shared->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    TEntry entry{};
    EncodeTraceText(entry.ModuleName, sizeof entry.ModuleName, Module);
    EncodeTraceText(entry.ObjectName, sizeof entry.ObjectName, Object);
    EncodeTraceText(entry.Msg, sizeof entry.Msg, Message);
    std::uint32_t nr = 0;
    const double start = threadSeconds();
    for (auto _ : state) {
        if (pthread_mutex_lock(&shared->mutex) == EOWNERDEAD)
            pthread_mutex_consistent(&shared->mutex);
        const std::int32_t k = shared->next;
        entry.Nr = ++nr;
        std::memcpy(&shared->ring[k], &entry, sizeof entry);
        shared->next = k + 1 == TraceSlots ? 0 : k + 1;
        pthread_mutex_unlock(&shared->mutex);
    }
    const double seconds = threadSeconds() - start;
    g_floorPerSecond = seconds > 0 ? double(state.iterations()) / seconds : 0;
    pthread_mutex_destroy(&shared->mutex);
    munmap(mapped, sizeof(Shared));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Floor_LockAndCopyEntry);

void Add_SingleWriter(benchmark::State& state)
{
    auto ring = fixture().open();
    const double start = threadSeconds();
    for (auto _ : state)
        ring->Add(Module, Object, Message);
    const double seconds = threadSeconds() - start;
    state.SetItemsProcessed(state.iterations());
    if (g_floorPerSecond > 0 && seconds > 0)
        state.counters["floor_ratio"] = g_floorPerSecond / (double(state.iterations()) / seconds);
}
BENCHMARK(Add_SingleWriter);

// This process adds while a second one adds to the same ring as fast as it
// can; items are this process's lines, "other" the second one's rate.
void Add_TwoProcesses(benchmark::State& state)
{
    auto* shared = static_cast<std::atomic<long>*>(
        mmap(nullptr, 2 * sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (&shared[0]) std::atomic<long>(0); // stop flag
    new (&shared[1]) std::atomic<long>(0); // the other's lines
    const pid_t child = fork();
    if (child == 0) {
        auto ring = fixture().open();
        long lines = 0;
        while (!shared[0].load(std::memory_order_relaxed)) {
            ring->Add(Module, Object, Message);
            ++lines;
        }
        shared[1].store(lines);
        _exit(0);
    }
    auto ring = fixture().open();
    usleep(20000); // the other is writing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        ring->Add(Module, Object, Message);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shared[0].store(1);
    waitpid(child, nullptr, 0);
    state.SetItemsProcessed(state.iterations());
    state.counters["other_per_s"] = double(shared[1].load()) / (seconds + 0.02);
    munmap(shared, 2 * sizeof(std::atomic<long>));
}
BENCHMARK(Add_TwoProcesses)->UseRealTime();

void FullRead_GetAllEntrys(benchmark::State& state)
{
    auto ring = fixture().open();
    for (int i = 0; i < 3000; ++i)
        ring->Add(Module, Object, Message);
    auto copy = std::make_unique<TTraceEntrys>();
    for (auto _ : state) {
        ring->GetAllEntrys(*copy);
        benchmark::DoNotOptimize(copy->Count);
    }
}
BENCHMARK(FullRead_GetAllEntrys);

void FullRead_CopyAllEntrysToList(benchmark::State& state)
{
    auto ring = fixture().open();
    for (int i = 0; i < 3000; ++i)
        ring->Add(Module, Object, Message);
    QStringList lines;
    for (auto _ : state) {
        ring->CopyAllEntrysToList(&lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(FullRead_CopyAllEntrysToList);

} // namespace
