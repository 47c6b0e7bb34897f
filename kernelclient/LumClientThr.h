#pragma once

#include "kernelclient/KernelTypes.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TEvent;
class TLumKernelCli;
class TSharedMem;

namespace ipc {
class InboxGuard;
}

// The client's reader: waits for the kernel's writes into the client's
// inbox, copies each message out, releases the inbox at once and posts the
// copy to the client's thread. Every wait is bounded and watches the stop
// event, so the thread always ends soon after it is asked to. A message is
// read when the inbox guard says one was handed over, whether or not the
// event came: a kernel killed between the two has still sent it.
class TLumClientThr : public QThread {
public:
    TLumClientThr(TLumKernelCli* AOwner, const QString& GuidText, TLumModule ModuleTyp);
    ~TLumClientThr() override;

    void StopThread();

protected:
    void run() override;

private:
    void dispatch();
    void KernelClientWriteEnable();
    void report(const QString& text);

    TLumKernelCli* AOwner;
    const QString m_guid;
    const TLumModule m_moduleTyp;
    std::unique_ptr<TEvent> FStopThreadEvent;
    std::unique_ptr<TEvent> FMsgEvent;
    std::unique_ptr<TSharedMem> FSharedMem;
    std::unique_ptr<ipc::InboxGuard> FSemaphore;
};
