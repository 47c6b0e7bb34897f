#pragma once

#include <QString>
#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport {

// Runs after the benchmarks, while the application object still lives (for
// fixtures that own widgets).
void AtShutdown(std::function<void()> cleanup);

// One T for all benchmarks of a program: made on first use, freed by
// AtShutdown.
template<typename T>
T& Shared()
{
    static T* const made = [] {
        auto* t = new T;
        AtShutdown([t] { delete t; });
        return t;
    }();
    return *made;
}

// A folder on a real disk for stores whose syncing is measured: the one
// FOCIMO_BENCH_DIR names, else the program's own (in the build folder);
// never the temporary folder, which may be memory (tmpfs). A program that
// uses it calls AddDiskFolderContext before main (from a static
// initialiser), so that the folder and its file system are shown with the
// context lines.
QString DiskFolder();
bool AddDiskFolderContext();

// A brief run that only shows that every benchmark still works (ctest -L
// bench-smoke sets FOCIMO_BENCH_SMOKE): a benchmark that fixes its own time
// or count takes it through these, which give a token one then. Read at
// registration, before main.
bool Smoke();
double MinTime(double seconds);
benchmark::IterationCount Iterations(benchmark::IterationCount count);

} // namespace benchsupport
