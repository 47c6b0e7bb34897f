// The main of every benchmark program: an application object on the
// offscreen platform (unless another is asked for), then Google Benchmark.
#include "bench/BenchMain.h"

#include "utilities/TextHash.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace benchsupport {

namespace {
std::vector<std::function<void()>>& cleanups()
{
    static std::vector<std::function<void()>> c;
    return c;
}
// Nanoseconds per call of hash, the best of a few rounds.
template<typename Hash>
double nanosecondsPerHash(const QString& text, Hash hash)
{
    constexpr int Calls = 20000;
    double best = 1e9;
    std::size_t sink = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Calls; ++i) {
            // Qt declares qHash pure: the text must look changed to be hashed again.
            benchmark::ClobberMemory();
            sink += hash(text);
        }
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / Calls);
    }
    benchmark::DoNotOptimize(sink);
    return best;
}

std::string nanoseconds(double a, double b)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f ns (7 units), %.1f ns (16 units)", a, b);
    return text;
}

// What hashing a short text costs on this host, beside every program's
// figures: where the processor has AES, Qt's qHash takes it for texts of
// fewer than eight units (as QHash seeds it), and that costs over 100 ns a
// call on some machines against a few elsewhere. The store, the language
// files and the editor hash with texthash instead.
void addHashContext()
{
    const QString shortText = QStringLiteral("Value25");
    const QString longText = QStringLiteral("Value25 of a key");
    const std::size_t seed = QHashSeed::globalSeed();
    const auto qt = [seed](const QString& s) { return qHash(s, seed); };
    const auto own = [](const QString& s) { return texthash::HashUnits(s); };
    benchmark::AddCustomContext("qhash_of_a_short_text",
                                nanoseconds(nanosecondsPerHash(shortText, qt), nanosecondsPerHash(longText, qt)));
    benchmark::AddCustomContext("texthash_of_a_short_text",
                                nanoseconds(nanosecondsPerHash(shortText, own), nanosecondsPerHash(longText, own)));
}

// The console's report, which also remembers whether a benchmark gave up
// with an error (which does not change Google Benchmark's exit code).
class SmokeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                failed = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

} // namespace

void AtShutdown(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
}

bool Smoke()
{
    static const bool smoke = qEnvironmentVariableIsSet("FOCIMO_BENCH_SMOKE");
    return smoke;
}

double MinTime(double seconds)
{
    return Smoke() ? 0.001 : seconds;
}

benchmark::IterationCount Iterations(benchmark::IterationCount count)
{
    return Smoke() ? 1 : count;
}

QString DiskFolder()
{
    const QString chosen = qEnvironmentVariable("FOCIMO_BENCH_DIR");
    if (!chosen.isEmpty())
        return chosen;
    // Before main the application object does not exist yet to ask.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

bool AddDiskFolderContext()
{
    const QString folder = DiskFolder();
    std::string kind;
    struct statfs fs { };
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        kind = "unknown";
    } else {
        switch (fs.f_type) {
        case TMPFS_MAGIC:
            kind = "tmpfs (memory: syncing costs nothing here)";
            break;
        case EXT4_SUPER_MAGIC:
            kind = "ext4";
            break;
        case XFS_SUPER_MAGIC:
            kind = "xfs";
            break;
        case BTRFS_SUPER_MAGIC:
            kind = "btrfs";
            break;
        default:
            kind = "type 0x" + QByteArray::number(qulonglong(fs.f_type), 16).toStdString();
            break;
        }
    }
    benchmark::AddCustomContext("store_folder", folder.toStdString());
    benchmark::AddCustomContext("store_file_system", kind);
    return true;
}

} // namespace benchsupport

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::addHashContext();
    int status = 0;
    if (benchsupport::Smoke()) {
        benchsupport::SmokeReporter reporter;
        if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0 || reporter.failed)
            status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    for (auto& cleanup : benchsupport::cleanups())
        cleanup();
    return status;
}
