/*
 * Waits while still serving events. ProcessMessagesFor runs nested event loops until a deadline,
 * and WaitForFlagClear polls a flag in 100 ms slices of it, stopping early when the application is
 * closing down.
 */
#include "utilities/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {
bool terminating()
{
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}
} // namespace

void ProcessMessagesFor(std::int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            break;
        // With no application object there is no event loop to run, so the thread just sleeps for
        // the remaining time.
        if (!QCoreApplication::instance()) {
            QThread::msleep(static_cast<unsigned long>(remaining));
            continue;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(std::chrono::milliseconds(remaining));
        loop.exec();
    }
}

bool WaitForFlagClear(const bool& flag, int timeoutMs)
{
    // Only whole steps count: a timeout of 250 ms gives two steps, and one under 100 ms gives
    // none.
    const int steps = timeoutMs / 100;
    try {
        for (int step = 0; flag && step < steps && !terminating(); ++step)
            ProcessMessagesFor(100);
    } catch (const std::exception&) {
        return true;
    } catch (...) {
        return true;
    }
    // A flag that cleared during the last step counts as cleared in time.
    return !flag || terminating();
}
