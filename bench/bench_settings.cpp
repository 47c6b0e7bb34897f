// Settings reads and committed writes: the SQLite store against QSettings on
// an INI file (synced after every write for the durable case), both on a
// real disk (benchsupport::DiskFolder). The Lookup_ cases time the kinds of
// table a cached read could look its value up in.
#include "bench/BenchMain.h"
#include "platform/registry/RegistryStore.h"
#include "utilities/TextHash.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Values = 50; // a module key of typical size
const QString KeyPath = QStringLiteral(R"(SOFTWARE\corvane\Lumora-Hybrid\Kernel)");

const bool contextAdded = benchsupport::AddDiskFolderContext();

struct Fixture {
    QTemporaryDir dir{benchsupport::DiskFolder() + QStringLiteral("/bench_settings-XXXXXX")};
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

// Value names of a module key looked up in a table of Values (or 4,000,
// the most a store's read cache holds), as Qt hashes them, as texthash
// does, and in order.
template<typename Table>
void lookUp(benchmark::State& state)
{
    const int n = int(state.range(0));
    Table table;
    QStringList names;
    for (int i = 0; i < n; ++i) {
        names << QStringLiteral("Value%1").arg(i);
        table[names.back()] = i;
    }
    QStringList asked;
    for (int i = 0; i < 64; ++i)
        asked << names[(i * 7919) % n];
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.find(asked[i++ & 63]));
}

void Lookup_QHash(benchmark::State& state)
{
    lookUp<QHash<QString, int>>(state);
}
BENCHMARK(Lookup_QHash)->Arg(Values)->Arg(4000);

void Lookup_TextHash(benchmark::State& state)
{
    lookUp<std::unordered_map<QString, int, texthash::UnitsHash, texthash::UnitsEqual>>(state);
}
BENCHMARK(Lookup_TextHash)->Arg(Values)->Arg(4000);

void Lookup_Ordered(benchmark::State& state)
{
    lookUp<std::map<QString, int>>(state);
}
BENCHMARK(Lookup_Ordered)->Arg(Values)->Arg(4000);

// The store as a process that starts writing finds it: closed by the last
// process, which writes its log back and cuts it down. A run's commits then
// take the log through what a session's do, from its first commit on.
std::unique_ptr<registry::Key> reopenedKey()
{
    fixture();
    registry::CloseAll();
    return registry::Key::Open(HKEY_CURRENT_USER, KeyPath, true);
}

void Write_Store_Committed(benchmark::State& state)
{
    auto key = reopenedKey();
    int i = 0;
    for (auto _ : state) {
        if (!key->WriteInteger(QStringLiteral("Value25"), ++i))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(Write_Store_Committed)->UseRealTime();

// Several values written together: one transaction, one flush.
void Write_Store_Batch10(benchmark::State& state)
{
    fixture();
    auto key = registry::Key::Open(HKEY_CURRENT_USER, KeyPath, true);
    int i = 0;
    for (auto _ : state) {
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        ++i;
        for (int v = 0; v < 10; ++v)
            key->WriteInteger(QStringLiteral("Value%1").arg(v), i);
        if (!batch.Commit())
            state.SkipWithError("commit failed");
    }
}
BENCHMARK(Write_Store_Batch10)->UseRealTime();

// The floor of a durable commit on this file system: one 4 KiB page of a
// preallocated file in the store's folder overwritten, then flushed.
class FloorFile {
public:
    FloorFile()
        : m_path(QFileInfo(registry::DatabasePath(HKEY_CURRENT_USER)).path() + QStringLiteral("/floor.bin"))
        , m_fd(::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
        , m_page(4096, 'x')
    {
        if (m_fd >= 0 && (::posix_fallocate(m_fd, 0, 1 << 20) != 0 || ::fdatasync(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FloorFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        QFile::remove(m_path);
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    bool commit()
    {
        ++m_page[0];
        return ::pwrite(m_fd, m_page.data(), m_page.size(), 0) == ssize_t(m_page.size()) && ::fdatasync(m_fd) == 0;
    }

private:
    QString m_path;
    int m_fd;
    std::vector<char> m_page;
};

void Write_Floor_PageAndFdatasync(benchmark::State& state)
{
    fixture();
    FloorFile floor;
    if (!floor.ok()) {
        state.SkipWithError("cannot prepare the file");
        return;
    }
    for (auto _ : state) {
        if (!floor.commit())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(Write_Floor_PageAndFdatasync)->UseRealTime();

// A committed write and the floor taken in turns, so that both meet the
// same load of a shared disk: the time is the store's, floor_ms the floor's
// and ratio the store's median over the floor's.
void Write_Store_CommittedBesideFloor(benchmark::State& state)
{
    auto key = reopenedKey();
    FloorFile floor;
    if (!floor.ok()) {
        state.SkipWithError("cannot prepare the file");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> store;
    std::vector<double> bare;
    int i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool written = key->WriteInteger(QStringLiteral("Value25"), ++i);
        const auto between = Clock::now();
        const bool flushed = floor.commit();
        const auto end = Clock::now();
        if (!written || !flushed)
            state.SkipWithError("write failed");
        store.push_back(std::chrono::duration<double>(between - start).count());
        bare.push_back(std::chrono::duration<double>(end - between).count());
        state.SetIterationTime(store.back());
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (store.empty())
        return;
    const double storeMedian = median(store);
    const double floorMedian = median(bare);
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["store_ms"] = storeMedian * 1e3;
    state.counters["ratio"] = floorMedian > 0 ? storeMedian / floorMedian : 0;
}
BENCHMARK(Write_Store_CommittedBesideFloor)->UseManualTime();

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
