// Export and import of a branch of 10,000 values in 100 keys through the
// registry handler, on a store in a scratch folder.
#include "platform/registry/RegistryStore.h"
#include "registry/RegistryHandler.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Keys = 100;
constexpr int ValuesPerKey = 100;
const QString Branch = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\WorkConfig)");

struct Fixture {
    QTemporaryDir dir;
    QStringList text;
    Fixture()
    {
        qputenv("FOCIMO_SETTINGS_DIR", dir.filePath("settings").toUtf8());
        qputenv("FOCIMO_IPC_DIR", dir.filePath("ipc").toUtf8());
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        for (int k = 0; k < Keys; ++k) {
            auto key = registry::Key::Open(HKEY_CURRENT_USER, Branch + QStringLiteral("\\Camera%1").arg(k), true);
            for (int v = 0; v < ValuesPerKey; ++v) {
                const QString name = QStringLiteral("Value%1").arg(v);
                switch (v % 3) {
                case 0:
                    key->WriteInteger(name, v * k);
                    break;
                case 1:
                    key->WriteString(name, QStringLiteral("text of value %1").arg(v));
                    break;
                default:
                    key->WriteBinary(name, QByteArray(8, char(v)));
                    break;
                }
            }
        }
        batch.Commit();
        TRegistryHandler handler;
        handler.ExportRegistryBranch(HKEY_CURRENT_USER, Branch, &text, true, true);
    }
};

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

// Over the same values again: each section replaces what it held.
void Import_10000ValuesIn100Keys(benchmark::State& state)
{
    const QStringList& text = fixture().text;
    TRegistryHandler handler;
    int errors = 0;
    handler.SetOnError([&](QObject*, const QString&) { ++errors; });
    for (auto _ : state)
        benchmark::DoNotOptimize(handler.ImportConfiguration(&text, HKEY_CURRENT_USER, QString()));
    if (errors > 0)
        state.SkipWithError("the import reported errors");
}
BENCHMARK(Import_10000ValuesIn100Keys)->Unit(benchmark::kMillisecond);

} // namespace
