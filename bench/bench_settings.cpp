// Settings reads and committed writes: the SQLite store against QSettings on
// an INI file (synced after every write for the durable case).
#include "platform/registry/RegistryStore.h"

#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Values = 50; // a module key of typical size
const QString KeyPath = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Kernel)");

struct Fixture {
    QTemporaryDir dir;
    QString ini;
    Fixture()
    {
        qputenv("FOCIMO_SETTINGS_DIR", dir.path().toUtf8());
        ini = dir.filePath("settings.ini");
        auto key = registry::Key::Open(HKEY_CURRENT_USER, KeyPath, true);
        QSettings s(ini, QSettings::IniFormat);
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        for (int i = 0; i < Values; ++i) {
            key->WriteInteger(QStringLiteral("Value%1").arg(i), i);
            s.setValue(QStringLiteral("Kernel/Value%1").arg(i), i);
        }
        batch.Commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void Read_Store_OpenAndRead(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        auto key = registry::Key::Open(HKEY_CURRENT_USER, KeyPath, false);
        benchmark::DoNotOptimize(key->ReadInteger(QStringLiteral("Value25")));
    }
}
BENCHMARK(Read_Store_OpenAndRead);

void Read_QSettings_OpenAndRead(benchmark::State& state)
{
    const QString ini = fixture().ini;
    for (auto _ : state) {
        QSettings s(ini, QSettings::IniFormat);
        benchmark::DoNotOptimize(s.value(QStringLiteral("Kernel/Value25")).toInt());
    }
}
BENCHMARK(Read_QSettings_OpenAndRead);

void Read_Store_OpenKey(benchmark::State& state)
{
    fixture();
    auto key = registry::Key::Open(HKEY_CURRENT_USER, KeyPath, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(key->ReadInteger(QStringLiteral("Value25")));
}
BENCHMARK(Read_Store_OpenKey);

void Read_QSettings_Held(benchmark::State& state)
{
    QSettings s(fixture().ini, QSettings::IniFormat);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.value(QStringLiteral("Kernel/Value25")).toInt());
}
BENCHMARK(Read_QSettings_Held);

void Write_Store_Committed(benchmark::State& state)
{
    fixture();
    auto key = registry::Key::Open(HKEY_CURRENT_USER, KeyPath, true);
    int i = 0;
    for (auto _ : state) {
        if (!key->WriteInteger(QStringLiteral("Value25"), ++i))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(Write_Store_Committed)->UseRealTime();

void Write_QSettings_Synced(benchmark::State& state)
{
    QSettings s(fixture().ini, QSettings::IniFormat);
    int i = 0;
    for (auto _ : state) {
        s.setValue(QStringLiteral("Kernel/Value25"), ++i);
        s.sync();
        if (s.status() != QSettings::NoError)
            state.SkipWithError("sync failed");
    }
}
BENCHMARK(Write_QSettings_Synced)->UseRealTime();

} // namespace
