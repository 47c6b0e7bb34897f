#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>

class TTimerThread;

enum class TThreadedTimerEventTyp : std::uint8_t {
    tThrdFunction, // call OnTimer on the owner's thread
    tThrdEvent_Set, // set the named event
    tThrdEvent_Pulse // pulse the named event
};

// A timer whose clock is a worker thread, so that it keeps time while the
// owner's thread is busy. Ticks for OnTimer are queued to the thread the
// timer lives in and run there one at a time, in order.
class TThreadedTimer : public QObject {
public:
    explicit TThreadedTimer(QObject* AOwner = nullptr);
    ~TThreadedTimer() override;

    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool Value);
    std::uint32_t Interval() const { return fInterval; }
    void SetInterval(std::uint32_t Value);
    const QString& EventName() const { return fEventName; }
    void SetEventName(const QString& Value);
    TThreadedTimerEventTyp EventTyp() const { return fEventTyp; }
    void SetEventTyp(TThreadedTimerEventTyp Value);
    QThread::Priority ThreadPriority() const;
    void SetThreadPriority(QThread::Priority Value);

    std::function<void(TThreadedTimer* Sender)> OnTimer;

private:
    friend class TTimerThread;
    // Called by the worker thread: queues a tick to the owner's thread.
    bool postTick();
    void tick();
    void start();
    void endThread();

    std::unique_ptr<TTimerThread> FTimerThread;
    std::uint32_t fInterval = 1000;
    bool fEnabled = false;
    QString fEventName;
    TThreadedTimerEventTyp fEventTyp = TThreadedTimerEventTyp::tThrdFunction;
};
