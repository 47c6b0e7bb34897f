#include "kernelclient/ThreadedTimer.h"

#include "diagnostics/Event.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int Generous = 5000;

} // namespace

TEST(ThreadedTimer, TicksOnTheOwnersThreadUntilDisabled)
{
    TThreadedTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_EQ(timer.ThreadPriority(), QThread::NormalPriority);
    int ticks = 0;
    bool elsewhere = false;
    timer.OnTimer = [&](TThreadedTimer* sender) {
        elsewhere = elsewhere || sender != &timer || QThread::currentThread() != timer.thread();
        ++ticks;
    };
    timer.SetInterval(10);
    timer.SetInterval(0); // ignored
    EXPECT_EQ(timer.Interval(), 10u);
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, Generous));
    EXPECT_FALSE(elsewhere);

    // Ticks already on their way when the timer is disabled are ignored.
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(100);
    EXPECT_EQ(ticks, stopped);

    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > stopped; }, Generous));
}

// The clock runs while the owner's thread does not answer: the ticks wait in
// its queue and are handled, one at a time, once it does.
TEST(ThreadedTimer, KeepsTimeWhileTheOwnersThreadSleeps)
{
    TThreadedTimer timer;
    int ticks = 0;
    int running = 0;
    bool overlapped = false;
    timer.OnTimer = [&](TThreadedTimer*) {
        overlapped = overlapped || running > 0;
        ++running;
        ++ticks;
        --running;
    };
    timer.SetInterval(10);
    timer.SetEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ticks, 0);
    QCoreApplication::processEvents();
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(overlapped);
}

TEST(ThreadedTimer, PulseReleasesEveryWaiterAndLeavesTheEventReset)
{
    const QString name = QStringLiteral("TIMER_PULSE_TEST");
    TThreadedTimer timer;
    timer.SetEventTyp(TThreadedTimerEventTyp::tThrdEvent_Pulse);
    timer.SetEventName(name);
    timer.SetInterval(300);

    constexpr int Waiters = 3;
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < Waiters; ++i) {
        threads.emplace_back([&] {
            auto event = TEvent::Create(name, true);
            if (!event)
                return;
            ++ready;
            if (event->Wait(Generous))
                ++released;
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready == Waiters; }, Generous));
    timer.SetEnabled(true);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(released, Waiters);
    timer.SetEnabled(false);
    auto event = TEvent::Create(name, true);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->Wait(0));
}

// Changing the type of an enabled timer restarts it with the new type: the
// handler is called no more and the event is set instead.
TEST(ThreadedTimer, ChangedTypeOnAnEnabledTimerSetsTheEventInstead)
{
    const QString name = QStringLiteral("TIMER_SET_TEST");
    TThreadedTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TThreadedTimer*) { ++ticks; };
    timer.SetInterval(10);
    timer.SetEventName(name);
    timer.SetEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, Generous));

    timer.SetEventTyp(TThreadedTimerEventTyp::tThrdEvent_Set);
    auto event = TEvent::Create(name, false);
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->Wait(Generous));
    EXPECT_TRUE(event->Wait(Generous)); // set again on the next tick
    QCoreApplication::processEvents();
    const int before = ticks;
    QTest::qWait(100);
    EXPECT_EQ(ticks, before);
}

// Destroying a running timer, or one whose thread is asleep in a long
// interval, ends its thread without waiting the interval out.
TEST(ThreadedTimer, DestructionEndsAThreadInALongWait)
{
    auto timer = std::make_unique<TThreadedTimer>();
    timer->SetInterval(60 * 60 * 1000);
    timer->SetEnabled(true);
    timer->SetThreadPriority(QThread::HighPriority);
    QTest::qWait(20);
    timer.reset(); // would hang for an hour if the wait ignored the stop
    SUCCEED();
}
