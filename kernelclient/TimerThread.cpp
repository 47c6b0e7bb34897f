/*
 * Runs the timer loop of a TThreadedTimer on its own thread. Each round it waits one interval on a
 * condition variable, then either posts a tick to the owner or sets or pulses a named TEvent.
 * Suspend, Resume and Stop change flags under the mutex and notify the wait. The wait rechecks
 * those flags, so the thread reacts at once rather than at the end of the interval.
 */
#include "kernelclient/TimerThread.h"

#include "diagnostics/Event.h"
#include "kernelclient/ThreadedTimer.h"
#include "platform/shell/Shell.h"

#include <chrono>

TTimerThread::TTimerThread(TThreadedTimer* Owner, std::uint32_t Interval, TThreadedTimerEventTyp EventTyp,
                           const QString& EventName)
    : FOwner(Owner)
    , FInterval(Interval)
    , fEventTyp(EventTyp)
    , fEventName(EventName)
{
}

TTimerThread::~TTimerThread()
{
    Stop();
}

void TTimerThread::SetInterval(std::uint32_t Interval)
{
    // The interval is atomic, so the new value takes effect at the next wait without the mutex.
    FInterval = Interval;
}

void TTimerThread::Suspend()
{
    std::lock_guard lock(m_mutex);
    m_suspended = true;
}

void TTimerThread::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = false;
        // m_wake ends the wait in progress, so after a resume a full interval passes before the
        // next tick.
        m_wake = true;
    }
    FStop.notify_all();
}

void TTimerThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    FStop.notify_all();
    // Blocks until run returns; the destructor calls Stop too, so destroying a worker always joins
    // it.
    wait();
}

void TTimerThread::run()
{
    std::unique_ptr<TEvent> FEventHandle;
    if (fEventTyp != TThreadedTimerEventTyp::tThrdFunction) {
        // The event is created on the worker thread and owned by run; if it cannot be created, the
        // thread ends at once and never ticks.
        FEventHandle = TEvent::Create(fEventName, fEventTyp == TThreadedTimerEventTyp::tThrdEvent_Pulse);
        if (!FEventHandle) {
            shell::OutputDebugString(QStringLiteral("TTimerThread.Execute: Unable to create event."));
            return;
        }
    }

    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop)
            break;
        if (m_suspended) {
            FStop.wait(lock, [this] { return m_stop || !m_suspended; });
            continue;
        }
        m_wake = false;
        // The predicate makes wait_for return true when it is woken by stop, wake or suspend, and
        // false only when the interval has passed. Only then does the thread tick.
        const bool woken = FStop.wait_for(lock, std::chrono::milliseconds(FInterval.load()),
                                          [this] { return m_stop || m_wake || m_suspended; });
        if (woken)
            continue;
        // The mutex is released while the thread ticks, so Suspend or Stop from another thread
        // does not wait on the event or the post.
        lock.unlock();
        switch (fEventTyp) {
        case TThreadedTimerEventTyp::tThrdEvent_Set:
            FEventHandle->Signal();
            break;
        case TThreadedTimerEventTyp::tThrdEvent_Pulse:
            FEventHandle->Pulse();
            break;
        case TThreadedTimerEventTyp::tThrdFunction:
            if (!FOwner->postTick())
                shell::OutputDebugString(QStringLiteral("TTimerThread.Execute: \"SendNotifyMessage\" failed"));
            break;
        }
        lock.lock();
    }
    lock.unlock();
    // A set event is reset on exit, so it is not left signalled after the thread ends.
    if (FEventHandle && fEventTyp == TThreadedTimerEventTyp::tThrdEvent_Set)
        FEventHandle->Reset();
}
