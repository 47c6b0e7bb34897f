#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TThreadedTimer;

using TDoSendMsgEvent = std::function<void(QObject* Sender, std::int32_t Msg, std::int32_t ErrorMsg,
                                           const QUuid& RequestGUID, std::int32_t Camera, std::uint32_t DataSize,
                                           const void* AData, bool CompressData, bool DataCompressed, bool& Result)>;
using TDoSendKernelMsgEvent = std::function<void(QObject* Sender, const std::uint8_t* pKernelMsg, bool& Result)>;

// Messages that could not be handed over at once, retried oldest first on
// the ticks of its own threaded timer. It does not know the channel: its two
// send events do the sending. Used from one thread, the one it lives in.
class TLumMsgQueue : public QObject {
public:
    explicit TLumMsgQueue(QObject* AOwner = nullptr);
    ~TLumMsgQueue() override;

    std::uint32_t Interval() const { return FInterval; }
    void SetInterval(std::uint32_t Value);
    const QString& OwnerName() const { return FOwnerName; }
    void SetOwnerName(const QString& Value);

    void SetOnDoSendMsg(TDoSendMsgEvent Value) { FOnDoSendMsg = std::move(Value); }
    void SetOnDoSendKernelMsg(TDoSendKernelMsgEvent Value) { FOnDoSendKernelMsg = std::move(Value); }

    // True when the message was delivered at once or queued; false without a
    // send event, or for data announced but not given.
    bool AddMsg(std::int32_t Msg, std::int32_t ErrorMsg, const QUuid& RequestGUID, std::int32_t Camera,
                std::uint32_t DataSize, const void* AData, bool CompressData, bool DataCompressed);
    // pKernelMsg points to a whole message record.
    bool AddKernelMsgData(const std::uint8_t* pKernelMsg);
    bool DelMsg(int ID);
    bool DelKernelMsg(int ID);

    std::size_t MsgCount() const { return MsgList.size(); }
    std::size_t KernelMsgCount() const { return KernelMsgList.size(); }
    bool TimerEnabled() const;

private:
    struct TQueuedMsg {
        std::int32_t Msg;
        std::int32_t ErrorMsg;
        QUuid RequestGUID;
        std::int32_t Camera;
        std::uint32_t DataSize;
        std::vector<std::uint8_t> Data;
        bool CompressData;
        bool DataCompressed;
    };

    bool sendMsg(const TQueuedMsg& entry);
    bool sendKernelMsg(const std::vector<std::uint8_t>& entry);
    void queueTimer();
    void updateTimer();

    std::deque<std::unique_ptr<TQueuedMsg>> MsgList;
    std::deque<std::unique_ptr<std::vector<std::uint8_t>>> KernelMsgList;
    std::unique_ptr<TThreadedTimer> tQueueTimer;
    std::uint32_t FInterval = 500;
    TDoSendMsgEvent FOnDoSendMsg;
    TDoSendKernelMsgEvent FOnDoSendKernelMsg;
    QString FOwnerName;
};
