// The main of every benchmark program: an application object on the
// offscreen platform (unless another is asked for), then Google Benchmark.
#include "bench/BenchMain.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <vector>

namespace benchsupport {

namespace {
std::vector<std::function<void()>>& cleanups()
{
    static std::vector<std::function<void()>> c;
    return c;
}
} // namespace

void AtShutdown(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& cleanup : benchsupport::cleanups())
        cleanup();
    return 0;
}
