// Imports any text into a scratch store. With an alternative target nothing
// may land outside it; without one, the text's own headers decide, and no key
// may appear below another root. The store is emptied after every input.
#include "platform/registry/RegistryStore.h"
#include "registry/RegistryHandler.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

void useScratchFolder()
{
    // Memory-backed where possible: every commit is made durable.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString dir = base + QStringLiteral("/regimport_fuzzer-%1").arg(::getpid());
    QDir().mkpath(dir + QStringLiteral("/settings"));
    qputenv("FOCIMO_SETTINGS_DIR", (dir + QStringLiteral("/settings")).toUtf8());
    qputenv("FOCIMO_IPC_DIR", (dir + QStringLiteral("/ipc")).toUtf8());
}

QStringList topKeys(HKEY root)
{
    const auto key = registry::Key::Open(root, QString(), false);
    return key ? key->SubKeyNames() : QStringList();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (useScratchFolder(), true);
    (void)ready;
    if (size == 0)
        return 0;
    const bool withTarget = (data[0] & 1) != 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QStringList lines = text.split(QLatin1Char('\n'));

    TRegistryHandler handler;
    handler.SetOnError([](QObject*, const QString&) {});
    handler.ImportConfiguration(&lines, HKEY_CURRENT_USER, withTarget ? QStringLiteral("Fuzz\\Target") : QString());

    const QStringList top = topKeys(HKEY_CURRENT_USER);
    if (withTarget) {
        if (!top.isEmpty() && top != QStringList{QStringLiteral("Fuzz")})
            std::abort();
        const auto fuzz = registry::Key::Open(HKEY_CURRENT_USER, QStringLiteral("Fuzz"), false);
        if (fuzz && (!fuzz->ValueNames().isEmpty() || fuzz->SubKeyNames() != QStringList{QStringLiteral("Target")}))
            std::abort();
    }
    if (!topKeys(HKEY_LOCAL_MACHINE).isEmpty())
        std::abort();
    for (const QString& name : top)
        registry::Key::DeleteKey(HKEY_CURRENT_USER, name);
    // Values written straight into the root.
    if (const auto root = registry::Key::Open(HKEY_CURRENT_USER, QString(), false, registry::Key::Access::Write))
        for (const QString& name : root->ValueNames())
            root->DeleteValue(name);
    return 0;
}
