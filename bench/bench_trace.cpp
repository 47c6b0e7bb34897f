// The trace ring: Add by one writer and by two processes at once, and full
// reads. Entries follow each other within a second, so every Add schedules
// the write-back (the flush branch). Run with TZ unset, as users run it.
#include "diagnostics/IPCTracer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <memory>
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

void Add_SingleWriter(benchmark::State& state)
{
    auto ring = fixture().open();
    for (auto _ : state)
        ring->Add(Module, Object, Message);
    state.SetItemsProcessed(state.iterations());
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
