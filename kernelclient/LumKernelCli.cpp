/*
 * Carries messages between a module and the kernel process through shared memory. start() makes a
 * new GUID, opens the kernel's event, buffer and inbox guard, starts a TLumClientThr on the
 * module's own inbox and prepares the Connect record; stop() undoes this. Outgoing messages pass
 * through the TLumMsgQueue, whose callbacks take the kernel's guard with WriteProtect, build the
 * record in place and hand it over with deliverInbox; Connect and Disconnect skip the queue
 * through sendControl. Received messages come from the client thread through postMessage, or from
 * a remote peer through SetKernelCliMsgData, and end in handle(), which calls the owner's
 * callbacks on this object's thread. Repeated failures to take the guard go to countFailure, which
 * frees the guard once the kernel is found gone.
 */
#include "kernelclient/LumKernelCli.h"

#include "diagnostics/Event.h"
#include "diagnostics/SharedMem.h"
#include "diagnostics/Tracer.h"
#include "kernelclient/LumClientThr.h"
#include "kernelclient/LumMsgQueue.h"
#include "kernelclient/LumPing.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/ipc/Mutex.h"
#include "platform/shell/Shell.h"
#include "utilities/AnsiCodePage.h"
#include "utilities/Compression.h"
#include "utilities/Formatters.h"
#include "utilities/KernelMsgName.h"
#include "utilities/MessageHook.h"
#include "utilities/SystemUtils.h"
#include "utilities/Versions.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

// How long one try to take the kernel's inbox guard waits before the send counts as failed.
constexpr std::uint32_t WriteProtectMs = 100;
// Failed takes allowed in a row before countFailure looks for the kernel; the tenth failure starts
// the check.
constexpr int MaxFailures = 9;
// Bytes per field of the network user info payload: a length byte and 60 characters, so three
// fields take 183 bytes.
constexpr int NetworkInfoChars = 61;
// How long stop() waits for the client thread to end.
constexpr unsigned long StopWaitMs = 5000;
// Stored in FShortIP when SetIPAddress cannot parse the text as an IPv4 address.
constexpr std::uint32_t NoAddress = 0xFFFFFFFF;

// Upper-case text with braces; the client thread names its inbox objects after it, and log lines
// show it.
QString guidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

// Text handed to OnError for error codes that handle() gives no callback of their own; unknown
// codes get a row of question marks.
QString ErrorText(std::uint32_t code)
{
    switch (code) {
    case Lum_VersionError:
        return QStringLiteral("The Module(%s | Vers.:%s) and the Kernel(Vers.:%s) are not compatible.");
    case Lum_FatalError:
        return QStringLiteral("Fataler Error");
    case Lum_UnableSetSystime:
        return QStringLiteral("Unable to set system time");
    case Lum_Warning:
        return QStringLiteral("Warning");
    case Lum_Unknown:
        return QStringLiteral("Unknown Error");
    default:
        return QStringLiteral("????????????");
    }
}

// The payload's size as far as it can be trusted: a damaged record may say
// anything.
std::size_t payloadSize(const TMsgData& msg)
{
    // Example: a Size of -5 gives 0, a Size beyond MaxPayload is cut to MaxPayload, and any size
    // in between passes unchanged.
    return msg.Data.Size <= 0 ? 0 : std::min<std::size_t>(std::size_t(msg.Data.Size), MaxPayload);
}

// A Pascal short string at the payload's start, in the system's code page as
// all the kernel's texts.
QString payloadShortString(const TMsgData& msg)
{
    // The first payload byte gives the length, so the text is 0 to 255 bytes long and starts at
    // the second byte.
    return ansi::ToUnicode(QByteArrayView(msg.Data.Data + 1, msg.Data.Data[0]));
}

} // namespace

// Only sets up the tracers, the queue's two send callbacks and the version of the running
// executable; nothing reaches the kernel before SetActive(true).
TLumKernelCli::TLumKernelCli(QObject* AOwner)
    : QObject(AOwner)
    , m_owner(AOwner)
    , FMsgData(std::make_unique<TMsgData>())
    , m_queue(std::make_unique<TLumMsgQueue>())
{
    const TTracerTyp types[] = {tLog, tDebug, tError};
    std::unique_ptr<TTracer>* tracers[] = {&m_logTracer, &m_debugTracer, &m_errorTracer};
    // The log, debug and error tracers differ only in their type.
    for (int i = 0; i < 3; ++i) {
        *tracers[i] = std::make_unique<TTracer>();
        (*tracers[i])->SetFilePath(tpCommonProgFiles);
        (*tracers[i])->SetTracerTyp(types[i]);
        (*tracers[i])->SetModuleName(QStringLiteral("KernelClient"));
        (*tracers[i])->SetObjectName(QStringLiteral("TLumKernelCli"));
    }
    m_queue->SetInterval(50);
    // Called by the queue for each message it takes off; Result tells the queue whether the
    // message went out. On an inactive client it fails without counting a failure.
    m_queue->SetOnDoSendMsg([this](QObject*, std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID,
                                   std::int32_t Camera, std::uint32_t DataSize, const void* AData, bool CompressData,
                                   bool DataCompressed, bool& Result) {
        Result = false;
        if (!FActive)
            return;
        // From a successful take until the kernel reads the record (local) or deliverInbox
        // releases it (remote), the guard stays held; after a failed take only the failure is
        // counted.
        if (!WriteProtect("TLumKernelCli.SendMsg")) {
            countFailure(KernelMsgName(std::uint32_t(Msg)), "TLumKernelCli.OnDoSendMsg");
            return;
        }
        // SendMsgToLumKernel returns false only before anything was handed over, so the guard
        // taken above is released here; a success ends the failure streak.
        Result = SendMsgToLumKernel(Msg, ErrorMsg, RequestGUID, Camera, DataSize, AData, CompressData, DataCompressed);
        if (Result)
            m_failed = 0;
        else
            ReleaseKernelBuffer();
    });
    // Forwards a whole record of MsgDataSize bytes, header included, queued by SetKernelMsgData;
    // unlike the other callback it always hands over to the local kernel, whatever FConnectType
    // says.
    m_queue->SetOnDoSendKernelMsg([this](QObject*, const std::uint8_t* pKernelMsg, bool& Result) {
        Result = false;
        if (!WriteProtect("TLumKernelCli.OnDoSendKernelMsg")) {
            // Only the Msg field is copied out of the raw record, from its offset in TMsgData, to
            // name the message in the failure log.
            TMsgData header;
            std::memcpy(&header.Msg, pKernelMsg + offsetof(TMsgData, Msg), sizeof header.Msg);
            countFailure(KernelMsgName(header.Msg), "TLumKernelCli.OnDoSendKernelMsg");
            return;
        }
        std::memcpy(m_kernelBuffer->Buffer(), pKernelMsg, MsgDataSize);
        m_kernelSemaphore->HandOver();
        m_kernelEvent->Signal();
        m_failed = 0;
        Result = true;
    });
    // Read from the executable of the running process; OverwriteVersInfo can replace both forms
    // later.
    TModuleVersion version;
    GetModuleVersionString(FModulVersion, version, QCoreApplication::applicationFilePath());
    FModuleVers = version;
}

TLumKernelCli::~TLumKernelCli()
{
    // FActive goes false first, so the queue's callbacks refuse to write during teardown;
    // stop(false) does not run posted calls into an owner that may be half gone.
    if (FActive) {
        FActive = false;
        stop(false);
    }
}

void TLumKernelCli::SetActive(bool Value)
{
    // Setting the current value again does nothing, so each change runs start() or stop() once.
    if (Value == FActive)
        return;
    FActive = Value;
    if (Value) {
        if (start())
            FActive = true;
    } else {
        stop(true);
    }
}

bool TLumKernelCli::KernelActive()
{
    return ipc::Mutex::Open(QStringLiteral("KERNEL_IS_ACTIVE"), nullptr, true) != nullptr;
}

// The kernel's event, buffer and guard are opened before the thread starts, and the thread's
// constructor creates the module's inbox named after the new GUID, so the inbox exists before the
// Connect record is prepared and OnActivate runs. A missing buffer or guard is only logged: start
// still succeeds, and later writes fail in kernelInbox or WriteProtect.
bool TLumKernelCli::start()
{
    if (!CreateNewGuid(FGUID)) {
        LogError(QStringLiteral("Can not open kernelclient in %s. (FGUID = %s)"),
                 {QStringLiteral("TLumKernelCli.Start"), guidText(FGUID)});
        return false;
    }
    m_kernelEvent = TEvent::Create(QStringLiteral("KERNEL_EVENT"), false);
    m_kernelBuffer = std::make_unique<TSharedMem>(QStringLiteral("KERNEL_BUFFER"), int(MsgDataSize));
    if (!m_kernelBuffer->Buffer())
        LogError(QStringLiteral("SharedMemBuffer(%s) is not assigned"), {QStringLiteral("KERNEL_BUFFER")});
    QString error;
    m_kernelSemaphore = ipc::InboxGuard::Open(QStringLiteral("KERNEL_SEMAPHORE"), &error);
    if (!m_kernelSemaphore)
        shell::OutputDebugString(QStringLiteral("TLumKernelCli(KERNEL_SEMAPHORE): %1").arg(error));
    // Every inbox object of the thread is named after this GUID text.
    m_thread = std::make_unique<TLumClientThr>(this, guidText(FGUID), FModuleTyp);
    m_thread->start(FThreadPriority);

    // The payload stays: SetData may have set it for Connect before the start.
    const std::int32_t size = FMsgData->Data.Size;
    const std::uint8_t compressed = FMsgData->Data.Compressed;
    ClearHeader(*FMsgData);
    FMsgData->Data.Size = size;
    FMsgData->Data.Compressed = compressed;
    // The record stays in FMsgData; sendControl copies its payload into every Connect and
    // Disconnect.
    fillHeader(*FMsgData, Lum_Connect, Lum_NoError, QUuid(), -1);
    FMsgData->OEMVersion = FOEMVersion;
    ::SetIdent(*FMsgData, FIdent);
    SetShortText(FMsgData->Name, FModuleName.trimmed());
    // OnActivate gets the finished Connect record.
    if (OnActivate)
        OnActivate(this, FGUID, *FMsgData);
    return true;
}

// Stops the thread, runs the calls it already posted when asked to, then closes the kernel's
// objects and calls OnDeActivate last.
void TLumKernelCli::stop(bool deliver)
{
    if (m_thread) {
        m_thread->StopThread();
        // The thread's waits are short and watch the stop event, so it ends
        // well within this; should it not, it is left to run rather than
        // killed, and never freed under its feet.
        if (!m_thread->wait(StopWaitMs)) {
            LogError(QStringLiteral("The client thread did not stop in %s."), {QStringLiteral("TLumKernelCli.Stop")});
            (void)m_thread.release();
        }
        // After a release this resets an empty pointer; otherwise it frees the stopped thread.
        m_thread.reset();
    }
    // What the thread read before it stopped reaches the owner before
    // OnDeActivate, not after. Not while being destroyed: the owner may be
    // half gone then.
    if (deliver)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Set here as well: without delivery, the false that the thread posted on its way out has not
    // run yet.
    FThreadRunning = false;
    m_kernelEvent.reset();
    m_kernelBuffer.reset();
    m_kernelSemaphore.reset();
    if (OnDeActivate)
        OnDeActivate(this, FGUID);
}

// FShortIP is kept in network byte order, so it goes to inet_ntop unchanged; NoAddress prints as
// 255.255.255.255.
QString TLumKernelCli::IPAddress() const
{
    in_addr address{FShortIP};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

void TLumKernelCli::SetIPAddress(const QString& Value)
{
    const QString dotted = IsInvalidIPv4(Value) ? TLumPing::resolveAddress(Value) : Value;
    in_addr address{};
    const std::uint32_t value = ::inet_pton(AF_INET, dotted.toLatin1().constData(), &address) == 1 ? address.s_addr :
                                                                                                     NoAddress;
    if (value != FShortIP)
        FShortIP = value;
}

// The queue's owner name follows the description.
void TLumKernelCli::SetDescription(const QString& Value)
{
    if (Value == FDescription)
        return;
    FDescription = Value;
    m_queue->SetOwnerName(Value);
}

// Sets the payload that Connect and Disconnect carry: the whole payload area is zeroed, then at
// most MaxPayload bytes are copied. A null AData leaves a zeroed payload of the given size, marked
// uncompressed.
void TLumKernelCli::SetData(std::uint32_t DataSize, const void* AData)
{
    FMsgData->Data.Size = std::int32_t(DataSize);
    FMsgData->Data.Compressed = 0;
    std::memset(FMsgData->Data.Data, 0, MaxPayload);
    if (AData)
        std::memcpy(FMsgData->Data.Data, AData, std::min<std::size_t>(DataSize, MaxPayload));
}

// Writes each header field from the current properties and leaves the payload alone;
// SendMsgToLumKernel and start clear the record first, so no old header field survives there.
void TLumKernelCli::fillHeader(TMsgData& msg, std::uint32_t Msg, std::uint32_t ErrorMsg, const QUuid& RequestGUID,
                               int Camera) const
{
    msg.ModuleVers = FModuleVers;
    msg.Msg = Msg;
    msg.ErrorMsg = ErrorMsg;
    msg.ConnectType = FConnectType;
    msg.ShortIP = FShortIP;
    msg.Port = FPort;
    msg.ModuleGUID = GuidToWire(FGUID);
    msg.ModuleTyp = FModuleTyp;
    msg.TypeOfModule = FTypeOfModule;
    msg.RequestGUID = GuidToWire(RequestGUID);
    ::SetIdent(msg, local() ? FIdent : FRemoteIdent);
    msg.Flag = 0;
    // Only the description is trimmed on the way out; the name goes as it is
    // (the activation record trims both).
    SetShortText(msg.Description, FDescription.trimmed());
    SetShortText(msg.Name, FModuleName);
    // Narrowed to a signed byte; the -1 that control and ping messages pass stays -1.
    msg.Camera = std::int8_t(Camera);
}

TMsgData* TLumKernelCli::kernelInbox()
{
    if (!m_kernelBuffer || !m_kernelBuffer->Buffer()) {
        LogError(QStringLiteral("SharedMemBuffer(%s) is not assigned"), {QStringLiteral("KERNEL_BUFFER")});
        return nullptr;
    }
    return static_cast<TMsgData*>(m_kernelBuffer->Buffer());
}

// In local mode the caller must already hold the kernel's guard; false means nothing was handed
// over.
bool TLumKernelCli::writeMsg(const TMsgData& msg)
{
    TMsgData* inbox = kernelInbox();
    if (!inbox)
        return false;
    std::memcpy(static_cast<void*>(inbox), &msg, sizeof msg);
    deliverInbox(*inbox);
    return true;
}

void TLumKernelCli::deliverInbox(const TMsgData& inbox)
{
    if (local()) {
        // The kernel's from here on, even should this process die before
        // the event is set: the kernel also looks at the guard.
        m_kernelSemaphore->HandOver();
        m_kernelEvent->Signal();
    } else {
        // Remote: OnKernelMsgData gets the record before the guard is released, so the inbox is
        // not written over during the callback.
        if (OnKernelMsgData)
            OnKernelMsgData(this, inbox);
        ReleaseKernelBuffer();
    }
}

// The caller holds the kernel's guard. Precompressed data is copied only when it fits; data to
// compress, or too large to fit raw, is compressed into the payload; anything else is copied raw.
// A payload that does not fit turns the record into Lum_Error with Lum_KernelBufferOverflow and no
// payload, and that record is still delivered.
bool TLumKernelCli::SendMsgToLumKernel(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID,
                                       std::int32_t Camera, std::uint32_t DataSize, const void* AData,
                                       bool CompressData, bool DataCompressed)
{
    if (FGUID.isNull() || !FActive) {
        LogError(QStringLiteral("Function %s. Wrong GUID %s or Client %s is not active in"),
                 {QStringLiteral("TLumKernelCli.SendMsgToLumKernel"), guidText(FGUID), FModuleName});
        return false;
    }
    // Made in place in the kernel's inbox, which this writer took before it
    // came here: the record crosses memory once. A writer that dies halfway
    // never handed it over, and the next taker writes over it.
    TMsgData* msg = kernelInbox();
    if (!msg)
        return false;
    ClearHeader(*msg);
    fillHeader(*msg, std::uint32_t(Msg), std::uint32_t(ErrorMsg), RequestGUID, Camera);
    msg->OEMVersion = 0;
    if (AData && DataSize > 0) {
        bool overflow = false;
        if (DataCompressed) {
            // Already a zlib stream: carried as it is when it fits.
            overflow = DataSize > MaxPayload;
            if (!overflow) {
                std::memcpy(msg->Data.Data, AData, DataSize);
                msg->Data.Size = std::int32_t(DataSize);
                msg->Data.Compressed = 1;
            }
        } else if (CompressData || DataSize > MaxPayload) {
            const std::size_t length = CompressToBuffer(AData, DataSize, msg->Data.Data, MaxPayload);
            overflow = length == 0;
            msg->Data.Size = std::int32_t(length);
            msg->Data.Compressed = overflow ? 0 : 1;
        } else {
            std::memcpy(msg->Data.Data, AData, DataSize);
            msg->Data.Size = std::int32_t(DataSize);
        }
        if (overflow) {
            msg->Msg = Lum_Error;
            msg->ErrorMsg = Lum_KernelBufferOverflow;
            msg->Data.Size = 0;
            msg->Data.Compressed = 0;
        }
    }
    // The shared inbox still holds the previous record, so bytes past the used size are cleared
    // before the hand-over.
    ClearPayloadFrom(*msg, std::size_t(msg->Data.Size));
    deliverInbox(*msg);
    return true;
}

// Fails without waiting when inactive or when the guard could not be opened; otherwise waits up to
// WriteProtectMs.
bool TLumKernelCli::WriteProtect(const char*)
{
    if (!FActive || !m_kernelSemaphore)
        return false;
    return m_kernelSemaphore->Take(WriteProtectMs);
}

void TLumKernelCli::ReleaseKernelBuffer()
{
    if (m_kernelSemaphore)
        m_kernelSemaphore->Release();
}

void TLumKernelCli::countFailure(const QString& msgName, const char* where)
{
    // Example: failures one to nine only count; the tenth checks the kernel, and either way the
    // count starts again from 0.
    if (++m_failed <= MaxFailures)
        return;
    // A message waits in the inbox of a kernel that is gone: free it, so
    // that the queue goes on. A running kernel reads what waits for it (one
    // that died before reading left it to its successor, and a writer that
    // died while writing is freed by the guard itself): freeing its inbox
    // would only write over a message it has not read yet.
    if (KernelActive()) {
        m_failed = 0;
        return;
    }
    ReleaseKernelBuffer();
    LogError(QStringLiteral("Reset write protect in %s. Message=\"%s\" Failed = %d"),
             {QString::fromLatin1(where), msgName, m_failed});
    m_failed = 0;
}

// Connect and Disconnect are written at once, not queued. Locally a Connect fails when the
// kernel's mutex is missing, and the guard is taken here; remote mode takes none. A failed local
// write releases the guard again, and a successful one leaves it to the kernel.
bool TLumKernelCli::sendControl(std::uint32_t Msg, const char* where)
{
    if (!FActive)
        return false;
    if (local()) {
        if (Msg == Lum_Connect && !KernelActive())
            return false;
        if (!WriteProtect(where)) {
            LogError(QStringLiteral("Write protect failed in %s."), {QString::fromLatin1(where)});
            return false;
        }
    }
    auto msg = std::make_unique<TMsgData>();
    fillHeader(*msg, Msg, Lum_NoError, QUuid(), -1);
    msg->OEMVersion = FOEMVersion;
    msg->Data.Size = FMsgData->Data.Size;
    std::memcpy(msg->Data.Data, FMsgData->Data.Data, MaxPayload);
    const bool result = writeMsg(*msg);
    if (!result && local())
        ReleaseKernelBuffer();
    return result;
}

bool TLumKernelCli::Connect()
{
    return sendControl(Lum_Connect, "TLumKernelCli.Connect");
}

bool TLumKernelCli::Disconnect()
{
    return sendControl(Lum_Disconnect, "TLumKernelCli.Disonnect");
}

// A negative size is refused before it can become a huge unsigned one. The write itself happens
// later in the queue's OnDoSendMsg callback, so the result is the queue's.
bool TLumKernelCli::SendMsg(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID, std::int32_t Camera,
                            std::int32_t DataSize, const void* AData, bool CompressData)
{
    if (DataSize < 0)
        return false;
    return m_queue->AddMsg(Msg, ErrorMsg, RequestGUID, Camera, std::uint32_t(DataSize), AData, CompressData, false);
}

// Answers a kernel ping with Lum_Ping through the queue, unless PingRequest is off or the client
// is inactive.
void TLumKernelCli::ResponseLife()
{
    if (FActive && PingRequest)
        SendMsg(std::int32_t(Lum_Ping), std::int32_t(Lum_NoError), QUuid(), -1, 0, nullptr, false);
}

bool TLumKernelCli::SendNetworkUserInfos(const QString& User)
{
    if (local())
        return false;
    // Zeroed first, so the unused characters of each 61-byte field go out as zeros.
    std::uint8_t payload[3 * NetworkInfoChars];
    std::memset(payload, 0, sizeof payload);
    const QString fields[] = {User, GetUserNameStr(), GetComputerNameStr()};
    for (int i = 0; i < 3; ++i) {
        // A length byte and up to 60 single-byte characters.
        const QByteArray text = ansi::FromUnicode(fields[i]).left(NetworkInfoChars - 1);
        std::uint8_t* field = payload + i * NetworkInfoChars;
        field[0] = std::uint8_t(text.size());
        std::memcpy(field + 1, text.constData(), std::size_t(text.size()));
    }
    return SendMsg(std::int32_t(Lum_NetworkUserInfos), std::int32_t(Lum_NoError), QUuid(), -1, sizeof payload, payload,
                   false);
}

// Records are queued only while active; the queue's OnDoSendKernelMsg callback writes them into
// the kernel's inbox.
void TLumKernelCli::SetKernelMsgData(const std::uint8_t* KernelMsg)
{
    if (FActive && KernelMsg)
        m_queue->AddKernelMsgData(KernelMsg);
}

// A record from a remote peer is handled at once on the caller's thread, with the routing the
// client thread uses.
void TLumKernelCli::SetKernelCliMsgData(const TMsgData& MsgData)
{
    if (FActive)
        dispatchRemote(MsgData);
}

// Routes like TLumClientThr::dispatch but calls handle directly. Example: a network module given a
// non-local record passes it on whole as nKernelMsgData, whatever its Msg is.
void TLumKernelCli::dispatchRemote(const TMsgData& msg)
{
    if (msg.ConnectType != TConnectType::ctLocal && FModuleTyp == TLumModule::mNetwork) {
        handle(nKernelMsgData, msg);
        return;
    }
    switch (msg.Msg) {
    case Lum_OK:
        return;
    case Lum_Connected:
        handle(nConnected, msg);
        return;
    case Lum_Disconnected:
        handle(nDisconnected, msg);
        return;
    case Lum_Ping:
        handle(nPing, msg);
        return;
    case Lum_Error:
        handle(nError, msg);
        return;
    case Lum_Warning:
        handle(nWarning, msg);
        return;
    default:
        break;
    }
    if (msg.Msg >= Lum_FirstDataMsg && msg.Msg <= Lum_LastDataMsg) {
        handle(nData, msg);
        return;
    }
    if (OnError)
        OnError(this, 0,
                QStringLiteral("Unkwon KernelMessage(%1) in module \"%2\"").arg(msg.Msg).arg(GetShortText(msg.Name)));
}

// The binary version sent in every header and its text form change together.
void TLumKernelCli::OverwriteVersInfo(const TModuleVersion& NewVersInfo)
{
    FModuleVers = NewVersInfo;
    FModulVersion = VersionToString(NewVersInfo, false);
}

// The lambda holds the shared pointer, so the copy lives until handle has run on this object's
// thread; queued calls run in the order they were posted.
void TLumKernelCli::postMessage(TNotification kind, std::shared_ptr<TMsgData> msg)
{
    QMetaObject::invokeMethod(
        this, [this, kind, msg] { handle(kind, *msg); }, Qt::QueuedConnection);
}

void TLumKernelCli::postThreadError(const QString& text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (OnError)
                OnError(this, 0, text);
        },
        Qt::QueuedConnection);
}

// Written only on this object's thread, so reading FThreadRunning there needs no lock.
void TLumKernelCli::postThreadState(bool running)
{
    QMetaObject::invokeMethod(
        this, [this, running] { FThreadRunning = running; }, Qt::QueuedConnection);
}

// Most kinds first store the message's request GUID, so RequestGUID() gives the one of the message
// being handled.
void TLumKernelCli::handle(TNotification kind, const TMsgData& msg)
{
    const QUuid sender = GuidFromWire(msg.ModuleGUID);
    switch (kind) {
    case nConnected:
        std::memset(FKernelInfo, 0, sizeof FKernelInfo);
        // Example: a 100-byte payload fills the first 100 bytes of FKernelInfo and leaves the
        // other 1340 zero.
        std::memcpy(FKernelInfo, msg.Data.Data, std::min(payloadSize(msg), KernelInfoSize));
        FIsConnected = true;
        FRequestGUID = GuidFromWire(msg.RequestGUID);
        if (OnConnected)
            OnConnected(this, sender, FKernelInfo);
        break;
    case nDisconnected:
        // OnDisconnected gets this module's GUID, not the sender's.
        if (OnDisconnected)
            OnDisconnected(this, FGUID);
        if (CloseProgByDisconnected && m_owner)
            QMetaObject::invokeMethod(m_owner, "close", Qt::QueuedConnection);
        FIsConnected = false;
        break;
    case nData: {
        FRequestGUID = GuidFromWire(msg.RequestGUID);
        const std::size_t size = payloadSize(msg);
        // A Size outside 0 to MaxPayload is not cut down: the message is reported and dropped.
        if (msg.Data.Size != std::int32_t(size)) {
            if (OnError)
                OnError(this, 0,
                        QStringLiteral("Wrong data size (%1) of KernelMessage(%2)").arg(msg.Data.Size).arg(msg.Msg));
            break;
        }
        // Inflated into a buffer of its own, which lives only during OnData; an empty result does
        // not reach OnData.
        if (size > 0 && msg.Data.Compressed) {
            std::unique_ptr<std::uint8_t[]> inflated;
            std::size_t length = 0;
            DecompressBuffer(msg.Data.Data, size, inflated, length);
            if (length > 0 && OnData)
                OnData(this, sender, msg.Msg, msg.Camera, int(length), inflated.get());
        } else if (OnData) {
            OnData(this, sender, msg.Msg, msg.Camera, int(size), msg.Data.Data);
        }
        break;
    }
    case nError:
        FRequestGUID = GuidFromWire(msg.RequestGUID);
        // A version error carries its text in the whole payload, a fatal error as a short string,
        // and an overflow carries none.
        switch (msg.ErrorMsg) {
        case Lum_VersionError:
            if (OnVersionError)
                OnVersionError(this, ansi::ToUnicode(QByteArrayView(msg.Data.Data, qsizetype(payloadSize(msg)))));
            break;
        case Lum_FatalError:
            if (OnFatalError)
                OnFatalError(this, msg.ErrorMsg, payloadShortString(msg));
            break;
        case Lum_KernelBufferOverflow:
            if (OnBufferOverflow)
                OnBufferOverflow(this);
            break;
        default:
            if (OnError)
                OnError(this, msg.ErrorMsg, ErrorText(msg.ErrorMsg));
        }
        break;
    case nKernelMsgData:
        FRequestGUID = GuidFromWire(msg.RequestGUID);
        if (OnKernelMsgData)
            OnKernelMsgData(this, msg);
        break;
    case nPing:
        ResponseLife();
        break;
    case nWarning:
        FRequestGUID = GuidFromWire(msg.RequestGUID);
        if (msg.Msg == Lum_Warning && OnWarning)
            OnWarning(this, msg.Msg, payloadShortString(msg));
        break;
    }
}

// Every line starts with the description in parentheses; TTracer::FormatMsg fills the format from
// args.
void TLumKernelCli::LogError(const QString& format, const QVariantList& args)
{
    m_errorTracer->WriteMsg(QStringLiteral("(") + FDescription + QStringLiteral(") ")
                            + TTracer::FormatMsg(format, args));
    // At a remote end nobody reads the log while it happens: it beeps.
    if (!local()) {
        for (const int frequency : {3000, 1000, 3000, 1000})
            HookedBeep(frequency, 100);
    }
}
