/*
 * Declares the module's client of the kernel. Properties set before SetActive(true), such as
 * connect type, address, port, names, idents and versions, shape every record it sends. SetActive
 * starts and stops the link; Connect, Disconnect and SendMsg write to the kernel, and the On...
 * callbacks get what comes back, on the object's own thread. The client thread reaches it through
 * the post... methods, which queue the work onto that thread.
 */
#pragma once

#include "kernelclient/KernelTypes.h"
#include "kernelclient/MsgData.h"
#include "utilities/ModuleVersion.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>

class TEvent;
class TLumClientThr;
class TLumMsgQueue;
class TSharedMem;
class TTracer;

namespace ipc {
class InboxGuard;
}

// Largest part of a Connected payload kept as kernel info; OnConnected gets exactly this many
// bytes.
inline constexpr std::size_t KernelInfoSize = 1440;

// A module's side of the channel to the local kernel process: it announces
// the module, sends messages through its queue and hands the kernel's
// messages to its owner's thread as events, in the order they came.
class TLumKernelCli : public QObject {
public:
    // The routes a received message can take into handle(), picked from Msg, except that a network
    // module takes non-local records whole as nKernelMsgData.
    enum TNotification {
        nConnected,
        nDisconnected,
        nData,
        nError,
        nKernelMsgData,
        nPing,
        nWarning
    };

    // AOwner is both the QObject parent and the object closed on a Disconnected message when
    // CloseProgByDisconnected is set.
    explicit TLumKernelCli(QObject* AOwner = nullptr);
    ~TLumKernelCli() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    QUuid GUID() const { return FGUID; }
    QUuid RequestGUID() const { return FRequestGUID; }
    bool IsConnected() const { return FIsConnected; }
    // When false, pings from the kernel go unanswered.
    bool PingRequest = true;
    // When true, a Disconnected message invokes close on the owner.
    bool CloseProgByDisconnected = false;
    // Whether the kernel runs now: its mutex exists.
    static bool KernelActive();

    TLumModule ModuleTyp() const { return FModuleTyp; }
    void SetModuleTyp(TLumModule Value) { FModuleTyp = Value; }
    TTypeOf TypeOfModule() const { return FTypeOfModule; }
    void SetTypeOfModule(TTypeOf Value) { FTypeOfModule = Value; }
    TConnectType ConnectType() const { return FConnectType; }
    void SetConnectType(TConnectType Value) { FConnectType = Value; }
    QString IPAddress() const;
    // Host names are resolved; unparseable text stores an all-ones address.
    void SetIPAddress(const QString& Value);
    std::uint32_t Port() const { return FPort; }
    void SetPort(std::uint32_t Value) { FPort = Value; }
    QString ModulVersion() const { return FModulVersion; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& Value);
    QString Ident() const { return FIdent; }
    void SetIdent(const QString& Value) { FIdent = Value; }
    QString RemoteIdent() const { return FRemoteIdent; }
    void SetRemoteIdent(const QString& Value) { FRemoteIdent = Value; }
    QString ModuleName() const { return FModuleName; }
    // Stored in upper case.
    void SetModuleName(const QString& Value) { FModuleName = Value.toUpper(); }
    TOEMVersion OEMVersion() const { return FOEMVersion; }
    void SetOEMVersion(TOEMVersion Value) { FOEMVersion = Value; }
    QThread::Priority ThreadPriority() const { return FThreadPriority; }
    // Takes effect at the next start, when the thread is made.
    void SetThreadPriority(QThread::Priority Value) { FThreadPriority = Value; }

    // Both write at once instead of queuing, and return false while inactive.
    bool Connect();
    bool Disconnect();
    // Sets the payload that Connect and Disconnect carry.
    void SetData(std::uint32_t DataSize, const void* AData);
    // Queues the message; a negative DataSize is refused.
    virtual bool SendMsg(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID, std::int32_t Camera,
                         std::int32_t DataSize, const void* AData, bool CompressData);
    void ResponseLife();
    // Remote mode only: tells the kernel who works at this end, as three
    // short strings (the given user, the logged-on user, the computer).
    bool SendNetworkUserInfos(const QString& User);
    // Takes a whole raw record of MsgDataSize bytes, header included.
    void SetKernelMsgData(const std::uint8_t* KernelMsg);
    void SetKernelCliMsgData(const TMsgData& MsgData);
    void OverwriteVersInfo(const TModuleVersion& NewVersInfo);

    TTracer* ErrorTracer() const { return m_errorTracer.get(); }
    // The Connect record prepared by the last start, or only the payload from SetData before that.
    const TMsgData& MsgData() const { return *FMsgData; }

    // Called at the end of a successful start with the Connect record.
    std::function<void(TLumKernelCli*, const QUuid&, const TMsgData&)> OnActivate;
    std::function<void(TLumKernelCli*, const QUuid&)> OnDeActivate;
    std::function<void(TLumKernelCli*, const QUuid&, const std::uint8_t* KernelInfo)> OnConnected;
    std::function<void(TLumKernelCli*, const QUuid&)> OnDisconnected;
    std::function<void(TLumKernelCli*, const QUuid&, std::uint32_t Msg, int Camera, int DataSize, const void* Data)>
        OnData;
    std::function<void(TLumKernelCli*, std::uint32_t Code, const QString& Text)> OnError;
    std::function<void(TLumKernelCli*, std::uint32_t Code, const QString& Text)> OnFatalError;
    std::function<void(TLumKernelCli*, std::uint32_t Code, const QString& Text)> OnWarning;
    std::function<void(TLumKernelCli*, const QString& KernelVersion)> OnVersionError;
    std::function<void(TLumKernelCli*)> OnBufferOverflow;
    // Gets both outgoing records in remote mode and incoming whole records for network modules.
    std::function<void(TLumKernelCli*, const TMsgData&)> OnKernelMsgData;

    // Called by the client thread; the handling runs on this object's thread.
    void postMessage(TNotification kind, std::shared_ptr<TMsgData> msg);
    void postThreadError(const QString& text);
    void postThreadState(bool running);

private:
    bool start();
    void stop(bool deliver);
    void handle(TNotification kind, const TMsgData& msg);
    void dispatchRemote(const TMsgData& msg);
    bool WriteProtect(const char* where);
    void ReleaseKernelBuffer();
    void fillHeader(TMsgData& msg, std::uint32_t Msg, std::uint32_t ErrorMsg, const QUuid& RequestGUID,
                    int Camera) const;
    // The kernel's inbox as a record to write into; nullptr (and logged)
    // without one.
    TMsgData* kernelInbox();
    // Copies the record into the kernel's inbox and delivers it.
    bool writeMsg(const TMsgData& msg);
    // Hands the message written into the inbox to the kernel (or, remote,
    // to OnKernelMsgData).
    void deliverInbox(const TMsgData& inbox);
    bool SendMsgToLumKernel(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID, std::int32_t Camera,
                            std::uint32_t DataSize, const void* AData, bool CompressData, bool DataCompressed);
    bool sendControl(std::uint32_t Msg, const char* where);
    void countFailure(const QString& msgName, const char* where);
    void LogError(const QString& format, const QVariantList& args);
    bool local() const { return FConnectType == TConnectType::ctLocal; }

    QObject* m_owner;
    bool FActive = false;
    bool FIsConnected = false;
    // Mirrors the client thread's state, posted by the thread itself and cleared by stop.
    bool FThreadRunning = false;
    QUuid FGUID;
    // The request GUID of the last message handled.
    QUuid FRequestGUID;
    TLumModule FModuleTyp = TLumModule::mUnknown;
    TTypeOf FTypeOfModule = TTypeOf::toNone;
    TConnectType FConnectType = TConnectType::ctLocal;
    std::uint32_t FShortIP = 0x0100007F; // 127.0.0.1 in network order
    std::uint32_t FPort = 0;
    TModuleVersion FModuleVers;
    QString FModulVersion;
    QString FDescription;
    QString FIdent;
    QString FRemoteIdent;
    QString FModuleName;
    TOEMVersion FOEMVersion = DefaultOEMVersion;
    QThread::Priority FThreadPriority = QThread::HighPriority;
    // Failed guard takes in a row; countFailure resets it.
    int m_failed = 0;

    std::unique_ptr<TMsgData> FMsgData;
    std::uint8_t FKernelInfo[KernelInfoSize] = {};
    std::unique_ptr<TTracer> m_logTracer;
    std::unique_ptr<TTracer> m_debugTracer;
    std::unique_ptr<TTracer> m_errorTracer;
    std::unique_ptr<TLumMsgQueue> m_queue;
    std::unique_ptr<TEvent> m_kernelEvent;
    std::unique_ptr<TSharedMem> m_kernelBuffer;
    std::unique_ptr<ipc::InboxGuard> m_kernelSemaphore;
    // Declared last, so it is destroyed before the other members.
    std::unique_ptr<TLumClientThr> m_thread;
};
