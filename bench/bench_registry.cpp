// Export and import of a branch of 10,000 values in 100 keys through the
// registry handler. The store lies on a real disk: beside this program (in
// the build folder) or below FOCIMO_BENCH_DIR, never in the temporary
// folder, which may be memory (tmpfs) and would hide what syncing costs. The
// folder and its file system are printed in the context lines.
#include "bench/BenchMain.h"
#include "platform/registry/RegistryStore.h"
#include "registry/RegistryHandler.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Keys = 100;
constexpr int ValuesPerKey = 100;
const QString Branch = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\WorkConfig)");

// Writes the branch with values that depend on `round`, so that texts of
// two rounds differ in every value.
void writeBranch(int round)
{
    registry::WriteBatch batch(HKEY_CURRENT_USER);
    for (int k = 0; k < Keys; ++k) {
        auto key = registry::Key::Open(HKEY_CURRENT_USER, Branch + QStringLiteral("\\Camera%1").arg(k), true);
        for (int v = 0; v < ValuesPerKey; ++v) {
            const QString name = QStringLiteral("Value%1").arg(v);
            switch (v % 3) {
            case 0:
                key->WriteInteger(name, v * k + round);
                break;
            case 1:
                key->WriteString(name, QStringLiteral("text of value %1, round %2").arg(v).arg(round));
                break;
            default:
                key->WriteBinary(name, QByteArray(8, char(v + round)));
                break;
            }
        }
    }
    batch.Commit();
}

struct Fixture {
    QTemporaryDir dir{benchsupport::DiskFolder() + QStringLiteral("/bench_registry-XXXXXX")};
    QStringList text[2];
    int stored = 1; // the round whose values the store holds
    Fixture()
    {
        qputenv("FOCIMO_SETTINGS_DIR", dir.filePath("settings").toUtf8());
        qputenv("FOCIMO_IPC_DIR", dir.filePath("ipc").toUtf8());
        TRegistryHandler handler;
        for (int round = 0; round < 2; ++round) {
            writeBranch(round);
            handler.ExportRegistryBranch(HKEY_CURRENT_USER, Branch, &text[round], true, true);
        }
    }
};

const bool contextAdded = benchsupport::AddDiskFolderContext();

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void Export_10000ValuesIn100Keys(benchmark::State& state)
{
    fixture();
    TRegistryHandler handler;
    for (auto _ : state) {
        QStringList list;
        handler.ExportRegistryBranch(HKEY_CURRENT_USER, Branch, &list, true, true);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(Export_10000ValuesIn100Keys)->Unit(benchmark::kMillisecond);

// Over the same keys, every value changed: each round imports the text of
// the other round, so that every value is written anew (a value written
// with the bytes it holds costs the store nothing).
void Import_10000ValuesIn100Keys(benchmark::State& state)
{
    Fixture& f = fixture();
    TRegistryHandler handler;
    int errors = 0;
    handler.SetOnError([&](QObject*, const QString&) { ++errors; });
    for (auto _ : state) {
        f.stored ^= 1;
        benchmark::DoNotOptimize(handler.ImportConfiguration(&f.text[f.stored], HKEY_CURRENT_USER, QString()));
    }
    if (errors > 0)
        state.SkipWithError("the import reported errors");
}
BENCHMARK(Import_10000ValuesIn100Keys)->Unit(benchmark::kMillisecond);

// Into a branch that is not there yet: every key and value is made.
void Import_10000ValuesIn100NewKeys(benchmark::State& state)
{
    Fixture& f = fixture();
    TRegistryHandler handler;
    int errors = 0;
    handler.SetOnError([&](QObject*, const QString&) { ++errors; });
    for (auto _ : state) {
        state.PauseTiming();
        registry::Key::DeleteKey(HKEY_CURRENT_USER, Branch);
        state.ResumeTiming();
        benchmark::DoNotOptimize(handler.ImportConfiguration(&f.text[f.stored], HKEY_CURRENT_USER, QString()));
    }
    if (errors > 0)
        state.SkipWithError("the import reported errors");
}
BENCHMARK(Import_10000ValuesIn100NewKeys)->Unit(benchmark::kMillisecond);

} // namespace
