// Imports any text into a scratch store. The first byte chooses: bit 0 an
// alternative target, bit 1 the way focimo-reg reads a file (line by line,
// refused whole when it is no text) rather than a list of lines.
//
// With an alternative target nothing may land outside it; without one, the
// text's own headers decide, and no key may appear below another root. A
// refused import leaves the store as it was. Whatever was imported can be
// deleted again by the names the store lists, so the store is empty after
// every input.
#include "platform/registry/RegistryStore.h"
#include "registry/ImportReader.h"
#include "registry/RegistryHandler.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void useScratchFolder()
{
    // Memory-backed where possible: every commit is made durable. Removed
    // when the run ends.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir scratch(base + QStringLiteral("/regimport_fuzzer-XXXXXX"));
    check(scratch.isValid());
    const QString dir = scratch.path();
    QDir().mkpath(dir + QStringLiteral("/settings"));
    qputenv("FOCIMO_SETTINGS_DIR", QFile::encodeName(dir + QStringLiteral("/settings")));
    qputenv("FOCIMO_IPC_DIR", QFile::encodeName(dir + QStringLiteral("/ipc")));
}

QStringList topKeys(HKEY root)
{
    const auto key = registry::Key::Open(root, QString(), false);
    return key ? key->SubKeyNames() : QStringList();
}

QStringList rootValues()
{
    const auto key = registry::Key::Open(HKEY_CURRENT_USER, QString(), false);
    return key ? key->ValueNames() : QStringList();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (useScratchFolder(), true);
    (void)ready;
    if (size == 0)
        return 0;
    const bool withTarget = (data[0] & 1) != 0;
    const bool asFile = (data[0] & 2) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString target = withTarget ? QStringLiteral("Fuzz\\Target") : QString();

    TRegistryHandler handler;
    handler.SetOnError([](QObject*, const QString&) {});
    bool refused = false;
    handler.SetOnImportRefused([&](qsizetype, const QString& why) {
        check(!why.isEmpty());
        refused = true;
    });
    if (asFile) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        registry::ImportReader reader(&buffer);
        const bool kept = handler.ImportLines(
            [&](QString* line, QString* failure) {
                if (reader.Next(line))
                    return true;
                if (reader.Failed())
                    *failure = reader.Error();
                return false;
            },
            HKEY_CURRENT_USER, target);
        check(!reader.Failed() || refused);
        check(!refused || !kept);
    } else {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        check(handler.ImportConfiguration(&lines, HKEY_CURRENT_USER, target));
    }

    const QStringList top = topKeys(HKEY_CURRENT_USER);
    if (refused)
        check(top.isEmpty() && rootValues().isEmpty());
    if (withTarget) {
        check(top.isEmpty() || top == QStringList{QStringLiteral("Fuzz")});
        const auto fuzz = registry::Key::Open(HKEY_CURRENT_USER, QStringLiteral("Fuzz"), false);
        check(!fuzz || (fuzz->ValueNames().isEmpty() && fuzz->SubKeyNames() == QStringList{QStringLiteral("Target")}));
    }
    check(topKeys(HKEY_LOCAL_MACHINE).isEmpty());

    // Every name the store lists opens and deletes by that name.
    for (const QString& name : top)
        check(registry::Key::DeleteKey(HKEY_CURRENT_USER, name));
    if (const auto root = registry::Key::Open(HKEY_CURRENT_USER, QString(), false, registry::Key::Access::Write))
        for (const QString& name : root->ValueNames())
            check(root->DeleteValue(name));
    check(topKeys(HKEY_CURRENT_USER).isEmpty() && rootValues().isEmpty());
    return 0;
}
