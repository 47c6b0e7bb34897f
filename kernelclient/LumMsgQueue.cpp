/*
 * Holds messages and kernel message records that the send events could not take at once, and
 * retries them oldest first. The retries run on the ticks of a TThreadedTimer, whose OnTimer calls
 * queueTimer on the queue's own thread. AddMsg and AddKernelMsgData try a direct send only while
 * their list is empty, and copy the bytes only when that send fails. Each tick sends at most the
 * head entry of each list, and the timer stays on while either list holds entries. DelMsg and
 * DelKernelMsg drop an entry by index and set the timer the same way.
 */
#include "kernelclient/LumMsgQueue.h"

#include "kernelclient/MsgData.h"
#include "kernelclient/ThreadedTimer.h"

TLumMsgQueue::TLumMsgQueue(QObject* AOwner) : QObject(AOwner), tQueueTimer(std::make_unique<TThreadedTimer>())
{
    tQueueTimer->SetInterval(FInterval);
    tQueueTimer->SetEventTyp(TThreadedTimerEventTyp::tThrdFunction);
    tQueueTimer->OnTimer = [this](TThreadedTimer*) { queueTimer(); };
}

TLumMsgQueue::~TLumMsgQueue()
{
    // Cleared first, so that a tick still queued to this thread calls nothing on a queue that is
    // being destroyed.
    tQueueTimer->OnTimer = nullptr;
    tQueueTimer->SetEnabled(false);
    tQueueTimer.reset();
}

void TLumMsgQueue::SetInterval(std::uint32_t Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    tQueueTimer->SetInterval(Value);
}

void TLumMsgQueue::SetOwnerName(const QString& Value)
{
    if (Value != FOwnerName)
        FOwnerName = Value;
}

bool TLumMsgQueue::TimerEnabled() const
{
    return tQueueTimer->Enabled();
}

bool TLumMsgQueue::AddMsg(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID, std::int32_t Camera,
                          std::uint32_t DataSize, const void* AData, bool CompressData, bool DataCompressed)
{
    if (!FOnDoSendMsg)
        return false;
    // A size without its bytes would have the sender read from nowhere.
    if (DataSize > 0 && !AData)
        return false;
    // The entry is built before the direct try, but its Data stays empty unless the message is
    // actually queued below.
    auto entry = std::make_unique<TQueuedMsg>(
        TQueuedMsg{Msg, ErrorMsg, RequestGUID, Camera, DataSize, {}, CompressData, DataCompressed});
    // A direct send is tried only when no message is waiting, so a new message never overtakes a
    // queued one. A failed direct send falls through to queueing.
    if (MsgList.empty()) {
        bool result = false;
        FOnDoSendMsg(this, Msg, ErrorMsg, RequestGUID, Camera, DataSize, AData, CompressData, DataCompressed, result);
        if (result)
            return true;
    }
    if (DataSize > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(AData);
        entry->Data.assign(bytes, bytes + DataSize);
    }
    MsgList.push_back(std::move(entry));
    tQueueTimer->SetEnabled(true);
    return true;
}

bool TLumMsgQueue::AddKernelMsgData(const std::uint8_t* pKernelMsg)
{
    if (!FOnDoSendKernelMsg || !pKernelMsg)
        return false;
    if (KernelMsgList.empty()) {
        bool result = false;
        FOnDoSendKernelMsg(this, pKernelMsg, result);
        if (result)
            return true;
    }
    // The record is copied whole, MsgDataSize bytes from pKernelMsg, so the caller's buffer must
    // hold at least that many.
    KernelMsgList.push_back(std::make_unique<std::vector<std::uint8_t>>(pKernelMsg, pKernelMsg + MsgDataSize));
    tQueueTimer->SetEnabled(true);
    return true;
}

bool TLumMsgQueue::DelMsg(int ID)
{
    // An index out of range removes nothing and still returns true; the timer is set from the
    // remaining lists either way.
    if (ID >= 0 && static_cast<std::size_t>(ID) < MsgList.size())
        MsgList.erase(MsgList.begin() + ID);
    updateTimer();
    return true;
}

bool TLumMsgQueue::DelKernelMsg(int ID)
{
    if (ID >= 0 && static_cast<std::size_t>(ID) < KernelMsgList.size())
        KernelMsgList.erase(KernelMsgList.begin() + ID);
    updateTimer();
    return true;
}

void TLumMsgQueue::updateTimer()
{
    tQueueTimer->SetEnabled(!MsgList.empty() || !KernelMsgList.empty());
}

bool TLumMsgQueue::sendMsg(const TQueuedMsg& entry)
{
    bool result = false;
    // A queued message with no data passes a null pointer, just as the caller of AddMsg did.
    FOnDoSendMsg(this, entry.Msg, entry.ErrorMsg, entry.RequestGUID, entry.Camera, entry.DataSize,
                 entry.Data.empty() ? nullptr : entry.Data.data(), entry.CompressData, entry.DataCompressed, result);
    return result;
}

bool TLumMsgQueue::sendKernelMsg(const std::vector<std::uint8_t>& entry)
{
    bool result = false;
    FOnDoSendKernelMsg(this, entry.data(), result);
    return result;
}

void TLumMsgQueue::queueTimer()
{
    // The timer is off while the sends run, and it is switched back on at the end only if an entry
    // remains.
    tQueueTimer->SetEnabled(false);
    std::size_t n = 0;
    if (!MsgList.empty() && FOnDoSendMsg) {
        // The entry leaves the list only once delivered; a handler that
        // queues more meanwhile appends behind it.
        const TQueuedMsg* head = MsgList.front().get();
        // The head is popped only if it is still the front after the send: a handler that removed
        // it with DelMsg leaves a different front, and that entry must not be dropped.
        if (sendMsg(*head) && !MsgList.empty() && MsgList.front().get() == head)
            MsgList.pop_front();
    }
    n = MsgList.size();
    if (!KernelMsgList.empty() && FOnDoSendKernelMsg) {
        const auto* head = KernelMsgList.front().get();
        if (sendKernelMsg(*head) && !KernelMsgList.empty() && KernelMsgList.front().get() == head)
            KernelMsgList.pop_front();
    }
    n += KernelMsgList.size();
    // For example, one message delivered and no kernel record queued leaves n at 0, so the timer
    // stays off until the next Add.
    if (n > 0)
        tQueueTimer->SetEnabled(true);
}
