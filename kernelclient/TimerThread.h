#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TThreadedTimer;
enum class TThreadedTimerEventTyp : std::uint8_t;

// The clock of a TThreadedTimer. Every wait it makes is bounded by the
// interval and ends at once when the thread is asked to stop, so the owner
// can always join it: a thread is never killed.
class TTimerThread : public QThread {
public:
    TTimerThread(TThreadedTimer* Owner, std::uint32_t Interval, TThreadedTimerEventTyp EventTyp,
                 const QString& EventName);
    ~TTimerThread() override;

    TThreadedTimerEventTyp EventTyp() const { return fEventTyp; }
    const QString& EventName() const { return fEventName; }
    void SetInterval(std::uint32_t Interval);

    // Suspended, the thread ticks no more until resumed; it starts suspended.
    void Suspend();
    void Resume();
    // Ends the thread and waits for it.
    void Stop();

protected:
    void run() override;

private:
    TThreadedTimer* FOwner;
    std::atomic<std::uint32_t> FInterval;
    const TThreadedTimerEventTyp fEventTyp;
    const QString fEventName;

    std::mutex m_mutex;
    std::condition_variable FStop;
    bool m_suspended = true;
    bool m_stop = false;
    bool m_wake = false;
};
