// Any bytes as a message from the kernel, dispatched as the client thread
// dispatches its inbox. Inputs shorter than the record are laid over a zero
// record (small seeds fuzz much faster than full-size ones); longer ones are
// cut. The handlers read every byte they are given, so that an over-read
// shows under the address sanitizer. The client's objects, trace logs and
// settings live in a folder of the run's own, removed when it ends.
#include "diagnostics/TraceTypes.h"
#include "kernelclient/LumKernelCli.h"
#include "platform/ipc/Namespace.h"
#include "platform/registry/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

volatile std::uint32_t g_sink;

void touch(const void* data, std::size_t size)
{
    std::uint32_t sum = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    g_sink = sum;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Before the client exists: it makes its tracers' folder and objects, and
// reads its settings, when it is made.
void useScratchFolder()
{
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/kernelmsg_fuzzer-XXXXXX"));
    check(scratch.isValid());
    const QString dir = scratch.path();
    qputenv("FOCIMO_IPC_DIR", QFile::encodeName(dir + QStringLiteral("/ipc")));
    qputenv("FOCIMO_SETTINGS_DIR", QFile::encodeName(dir + QStringLiteral("/settings")));
    for (const QString& used : {ipc::ObjectFolder(), CommonTraceFolder(), registry::DatabasePath(HKEY_CURRENT_USER),
                                registry::DatabasePath(HKEY_LOCAL_MACHINE)})
        check(used.startsWith(dir + QLatin1Char('/')));
}

TLumKernelCli& client()
{
    static const bool ready = (useScratchFolder(), true);
    (void)ready;
    static int argc = 1;
    static char name[] = "kernelmsg_fuzzer";
    static char* argv[] = {name, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static auto* cli = [] {
        auto* c = new TLumKernelCli;
        // Remote mode: answers go to the owner instead of a kernel.
        c->SetConnectType(TConnectType::ctLAN_T1);
        c->OnKernelMsgData = [](TLumKernelCli*, const TMsgData& msg) { touch(&msg, sizeof msg); };
        c->OnConnected = [](TLumKernelCli*, const QUuid&, const std::uint8_t* info) { touch(info, KernelInfoSize); };
        c->OnData = [](TLumKernelCli*, const QUuid&, std::uint32_t, int, int size, const void* data) {
            if (size < 0)
                std::abort();
            touch(data, std::size_t(size));
        };
        auto text = [](TLumKernelCli*, std::uint32_t, const QString& t) { touch(t.constData(), t.size() * 2); };
        c->OnError = text;
        c->OnFatalError = text;
        c->OnWarning = text;
        c->OnVersionError = [](TLumKernelCli*, const QString& t) { touch(t.constData(), t.size() * 2); };
        c->SetActive(true);
        return c;
    }();
    return *cli;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TLumKernelCli& cli = client();
    auto msg = std::make_unique<TMsgData>();
    if (size > 0)
        std::memcpy(msg.get(), data, std::min(size, sizeof(TMsgData)));
    for (const TLumModule type : {TLumModule::mUnknown, TLumModule::mNetwork}) {
        cli.SetModuleTyp(type);
        cli.SetKernelCliMsgData(*msg);
    }
    return 0;
}
