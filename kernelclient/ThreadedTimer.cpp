/*
 * Drives a TTimerThread worker. It either turns the worker's ticks into OnTimer calls on the
 * timer's own thread, or lets the worker set or pulse a named event. The worker is created on the
 * first enable and kept while its event type and name still match. Disabling only suspends the
 * worker; the destructor stops and joins it.
 */
#include "kernelclient/ThreadedTimer.h"

#include "kernelclient/TimerThread.h"

#include <QMetaObject>

TThreadedTimer::TThreadedTimer(QObject* AOwner) : QObject(AOwner) { }

TThreadedTimer::~TThreadedTimer()
{
    fEnabled = false;
    endThread();
}

void TThreadedTimer::SetEnabled(bool Value)
{
    if (Value == fEnabled)
        return;
    fEnabled = Value;
    if (fEnabled)
        start();
    else if (FTimerThread)
        FTimerThread->Suspend();
}

void TThreadedTimer::SetInterval(std::uint32_t Value)
{
    // An interval of 0 is ignored, and the previous interval is kept.
    if (Value == 0 || Value == fInterval)
        return;
    fInterval = Value;
    if (FTimerThread)
        FTimerThread->SetInterval(Value);
}

void TThreadedTimer::SetEventName(const QString& Value)
{
    if (Value == fEventName)
        return;
    if (FTimerThread)
        FTimerThread->Suspend();
    fEventName = Value;
    // The worker's type and name are fixed when it is created, so start replaces a worker that no
    // longer matches them.
    if (fEnabled)
        start();
}

void TThreadedTimer::SetEventTyp(TThreadedTimerEventTyp Value)
{
    if (Value == fEventTyp)
        return;
    if (FTimerThread)
        FTimerThread->Suspend();
    fEventTyp = Value;
    if (fEnabled)
        start();
}

QThread::Priority TThreadedTimer::ThreadPriority() const
{
    return FTimerThread ? FTimerThread->priority() : QThread::NormalPriority;
}

void TThreadedTimer::SetThreadPriority(QThread::Priority Value)
{
    // The priority is applied only to a running worker; it is not stored for a worker made later.
    if (FTimerThread && FTimerThread->isRunning())
        FTimerThread->setPriority(Value);
}

void TThreadedTimer::start()
{
    if (FTimerThread)
        FTimerThread->Suspend();
    if (FTimerThread && (FTimerThread->EventTyp() != fEventTyp || FTimerThread->EventName() != fEventName))
        endThread();
    if (!FTimerThread) {
        FTimerThread = std::make_unique<TTimerThread>(this, fInterval, fEventTyp, fEventName);
        FTimerThread->start();
    }
    // A new worker starts suspended, so this Resume is what makes it tick.
    FTimerThread->Resume();
}

void TThreadedTimer::endThread()
{
    if (!FTimerThread)
        return;
    FTimerThread->Stop();
    // Ticks already queued are dropped with the object or ignored by tick().
    FTimerThread.reset();
}

bool TThreadedTimer::postTick()
{
    // The call is queued to the thread this object lives in, so tick runs there and not on the
    // worker.
    return QMetaObject::invokeMethod(
        this, [this] { tick(); }, Qt::QueuedConnection);
}

void TThreadedTimer::tick()
{
    // fEnabled is checked again because a tick may have been queued before SetEnabled(false).
    if (fEnabled && fEventTyp == TThreadedTimerEventTyp::tThrdFunction && OnTimer)
        OnTimer(this);
}
