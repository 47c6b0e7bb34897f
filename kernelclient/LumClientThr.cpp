#include "kernelclient/LumClientThr.h"

#include "diagnostics/Event.h"
#include "diagnostics/SharedMem.h"
#include "kernelclient/LumKernelCli.h"
#include "kernelclient/MsgData.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <cstring>

namespace {

// How long one wait for a message lasts before the stop event is looked at.
constexpr std::uint32_t PollMs = 20;
// A Pascal short string: its length byte and up to 255 characters.
constexpr std::size_t ShortStringBytes = 256;

} // namespace

TLumClientThr::TLumClientThr(TLumKernelCli* Owner, const QString& GuidText, TLumModule ModuleTyp)
    : AOwner(Owner)
    , m_guid(GuidText)
    , m_moduleTyp(ModuleTyp)
{
    // Made here, not in run(): StopThread finds the stop event at once, and
    // the inbox exists before the module can announce itself, so that the
    // kernel's first answer cannot go to objects nobody holds yet.
    FStopThreadEvent = TEvent::Create(QString(), true);
    FMsgEvent = TEvent::Create(QStringLiteral("EVENT_") + m_guid, false);
    FSharedMem = std::make_unique<TSharedMem>(QStringLiteral("BUFFER_") + m_guid, int(MsgDataSize));
    QString error;
    FSemaphore = ipc::InboxGuard::Open(QStringLiteral("SEMAPHORE_") + m_guid, &error);
    if (!FSemaphore)
        shell::OutputDebugString(QStringLiteral("TLumClientThr(SEMAPHORE_%1): %2").arg(m_guid, error));
}

TLumClientThr::~TLumClientThr()
{
    StopThread();
    wait();
}

void TLumClientThr::StopThread()
{
    if (FStopThreadEvent)
        FStopThreadEvent->Signal();
}

void TLumClientThr::run()
{
    if (!FStopThreadEvent || !FMsgEvent || !FSharedMem->Buffer() || !FSemaphore) {
        report(QStringLiteral("Can not open the inbox in TLumClientThr.Execute."));
    } else {
        AOwner->postThreadState(true);
        while (!FStopThreadEvent->Wait(0)) {
            // The event only wakes this thread early; the guard tells
            // whether a message is there (a late event of one already read
            // finds none).
            if (FSemaphore->HandedOver() || (FMsgEvent->Wait(PollMs) && FSemaphore->HandedOver()))
                dispatch();
        }
    }
    FMsgEvent.reset();
    FSemaphore.reset();
    FSharedMem.reset();
    AOwner->postThreadState(false);
}

void TLumClientThr::dispatch()
{
    // Out of the inbox, then the inbox is free for the kernel's next write
    // while the owner's thread handles the copy. Only what the owner reads
    // is copied: the header and the payload's used bytes, at least a short
    // string's worth (warnings and fatal errors read one whatever the size
    // says); the rest of the record stays unset and is never read. A
    // network module passes whole records on, so it gets them whole.
    const auto* inbox = static_cast<const TMsgData*>(FSharedMem->Buffer());
    auto msg = std::make_shared_for_overwrite<TMsgData>();
    std::memcpy(static_cast<void*>(msg.get()), inbox, PayloadOffset);
    const bool whole = msg->ConnectType != TConnectType::ctLocal && m_moduleTyp == TLumModule::mNetwork;
    if (whole) {
        std::memcpy(msg->Data.Data, inbox->Data.Data, MsgDataSize - PayloadOffset);
    } else {
        // Decided by the copied size: the inbox's may change under a
        // misbehaving writer, the copy's does not.
        const std::size_t used = msg->Data.Size <= 0 ? 0 :
                                                       std::min<std::size_t>(std::size_t(msg->Data.Size), MaxPayload);
        std::memcpy(msg->Data.Data, inbox->Data.Data, std::max(used, ShortStringBytes));
    }
    KernelClientWriteEnable();
    if (whole) {
        AOwner->postMessage(TLumKernelCli::nKernelMsgData, msg);
        return;
    }
    switch (msg->Msg) {
    case Lum_OK:
        return;
    case Lum_Connected:
        AOwner->postMessage(TLumKernelCli::nConnected, msg);
        return;
    case Lum_Disconnected:
        AOwner->postMessage(TLumKernelCli::nDisconnected, msg);
        return;
    case Lum_Ping:
        AOwner->postMessage(TLumKernelCli::nPing, msg);
        return;
    case Lum_Error:
        AOwner->postMessage(TLumKernelCli::nError, msg);
        return;
    case Lum_Warning:
        AOwner->postMessage(TLumKernelCli::nWarning, msg);
        return;
    default:
        break;
    }
    if (msg->Msg >= Lum_FirstDataMsg && msg->Msg <= Lum_LastDataMsg) {
        AOwner->postMessage(TLumKernelCli::nData, msg);
        return;
    }
    report(QStringLiteral("Unkwon KernelMessage(%1) in module \"%2\"").arg(msg->Msg).arg(GetShortText(msg->Name)));
}

void TLumClientThr::KernelClientWriteEnable()
{
    if (!FSemaphore->Release())
        report(QStringLiteral("Write enable failed in TLumClientThr.KernelClientWriteEnable."));
}

void TLumClientThr::report(const QString& text)
{
    AOwner->postThreadError(text.left(255));
}
