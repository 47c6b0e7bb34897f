// Mutexes, semaphores and events within one process, across threads.
#include "platform/ipc/Event.h"
#include "platform/ipc/Mutex.h"
#include "platform/ipc/Semaphore.h"
#include "platform/ipc/SharedMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

using ipc::Event;
using ipc::Mutex;
using ipc::Semaphore;
using ipc::SharedMemory;

namespace {

// Two handles opened by one name are one mutex. The owning thread locks it again through either
// handle, while another thread times out and cannot unlock it. The owner must unlock once per lock
// (twice here) before the third Unlock fails.
TEST(MutexTest, IsRecursiveForItsOwnerAndClosedToOthers)
{
    auto m = Mutex::Open("m-recursive");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->Created());
    auto other = Mutex::Open("m-recursive");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Created());

    ASSERT_EQ(m->Lock(ipc::Infinite), Mutex::LockResult::Acquired);
    ASSERT_EQ(other->Lock(0), Mutex::LockResult::Acquired); // same thread, same mutex
    Mutex::LockResult seen = Mutex::LockResult::Failed;
    bool unlockedByStranger = true;
    // The thread is joined at once, so seen and unlockedByStranger hold its results before they
    // are checked.
    std::thread([&] {
        seen = other->Lock(50);
        unlockedByStranger = other->Unlock();
    }).join();
    EXPECT_EQ(seen, Mutex::LockResult::TimedOut);
    EXPECT_FALSE(unlockedByStranger);
    EXPECT_TRUE(m->Unlock());
    EXPECT_TRUE(m->Unlock());
    EXPECT_FALSE(m->Unlock()); // not held any more
    std::thread([&] {
        seen = other->Lock(0);
        other->Unlock();
    }).join();
    EXPECT_EQ(seen, Mutex::LockResult::Acquired);
}

// A thread ending while holding the lock makes the next Lock report Abandoned and own the mutex;
// once it is unlocked, the following Lock is plain Acquired again.
TEST(MutexTest, AThreadThatEndsHoldingItLeavesItAbandonedOnce)
{
    auto m = Mutex::Open("m-abandoned");
    ASSERT_TRUE(m);
    std::thread([&] { ASSERT_EQ(m->Lock(ipc::Infinite), Mutex::LockResult::Acquired); }).join();
    EXPECT_EQ(m->Lock(1000), Mutex::LockResult::Abandoned);
    EXPECT_TRUE(m->Unlock());
    EXPECT_EQ(m->Lock(1000), Mutex::LockResult::Acquired);
    EXPECT_TRUE(m->Unlock());
}

TEST(SemaphoreTest, CountsUpToItsMaximumAndNoFurther)
{
    // Starts at 1 of a maximum of 2. The first Release reports 1 before it; the second would pass
    // the maximum, so it fails with EOVERFLOW, still reports the previous count 2 and leaves the
    // count unchanged.
    auto s = Semaphore::Open("s-max", 1, 2);
    ASSERT_TRUE(s);
    int previous = -1;
    EXPECT_TRUE(s->Release(&previous));
    EXPECT_EQ(previous, 1);
    errno = 0;
    EXPECT_FALSE(s->Release(&previous));
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(s->Count(), 2);
    EXPECT_TRUE(s->Acquire(0));
    EXPECT_TRUE(s->Acquire(0));
    EXPECT_FALSE(s->Acquire(0));
    EXPECT_FALSE(s->Acquire(30));

    // An existing semaphore keeps its own counts.
    auto again = Semaphore::Open("s-max", 1, 50);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->Created());
    EXPECT_EQ(again->Count(), 0);
    EXPECT_TRUE(again->Release());
    EXPECT_TRUE(again->Release());
    EXPECT_FALSE(again->Release());
}

// A zero maximum, a negative start and a start above the maximum are all refused.
TEST(SemaphoreTest, RefusesCountsThatMakeNoSemaphore)
{
    EXPECT_FALSE(Semaphore::Open("s-bad", 0, 0));
    EXPECT_FALSE(Semaphore::Open("s-bad", -1, 5));
    EXPECT_FALSE(Semaphore::Open("s-bad", 6, 5));
}

// With three waiters and three Releases, each waiter gets one, whether it was already asleep or
// arrives after the Release, and the count ends at 0.
TEST(SemaphoreTest, AReleaseWakesAWaiter)
{
    auto s = Semaphore::Open("s-wake", 0, 10);
    ASSERT_TRUE(s);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (s->Acquire(10000))
                ++woken;
        });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(s->Release());
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(s->Count(), 0);
}

// Wakes skip the system call while nobody sleeps; a sleeper that counts
// itself just as the other side wakes must not be missed. Two threads hand
// a turn back and forth many times; a missed wake shows as a wait that times
// out (and ends the turns).
TEST(WakeTest, TwoThreadsTakingTurnsMissNoWake)
{
    constexpr int Turns = 20000;
    auto ping = Event::Open("turns-ping", false);
    auto pong = Event::Open("turns-pong", false);
    auto up = Semaphore::Open("turns-up", 0, 1);
    auto down = Semaphore::Open("turns-down", 0, 1);
    ASSERT_TRUE(ping && pong && up && down);
    std::atomic<int> missed{0};
    std::thread other([&] {
        for (int i = 0; i < Turns && missed == 0; ++i) {
            if (!ping->Wait(5000) || !up->Acquire(5000))
                ++missed;
            // Answers even after a miss, so the main thread's current wait returns instead of
            // timing out as well.
            pong->Set();
            down->Release();
        }
    });
    for (int i = 0; i < Turns && missed == 0; ++i) {
        ping->Set();
        up->Release();
        if (!pong->Wait(5000) || !down->Acquire(5000))
            ++missed;
    }
    other.join();
    EXPECT_EQ(missed, 0);
}

// How many of three waiting threads an operation releases, and whether the
// event is set afterwards.
struct EventCase {
    const char* name;
    bool manual;
    void (*operation)(Event&);
    int released;
    bool setAfter;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const EventCase& c, std::ostream* out)
{
    *out << c.name;
}

class EventReleaseTest : public ::testing::TestWithParam<EventCase> { };

TEST_P(EventReleaseTest, ReleasesTheWaitersItShould)
{
    const EventCase& c = GetParam();
    auto e = Event::Open(QStringLiteral("e-%1").arg(c.name), c.manual);
    ASSERT_TRUE(e);
    std::atomic<int> waiting{0};
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            ++waiting;
            if (e->Wait(1500))
                ++released;
        });
    while (waiting < 3)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // all asleep in Wait
    c.operation(*e);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, c.released);
    EXPECT_EQ(e->IsSet(), c.setAfter);
}

// A set on a manual event releases all three and stays set, while on an automatic one it releases
// one and clears. A pulse releases the same waiters but leaves both kinds clear, and a manual set
// followed at once by a reset still releases all three sleepers. The last lambda names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, EventReleaseTest,
                         ::testing::Values(EventCase{"manual_set", true, [](Event& e) { e.Set(); }, 3, true},
                                           EventCase{"auto_set", false, [](Event& e) { e.Set(); }, 1, false},
                                           EventCase{"manual_pulse", true, [](Event& e) { e.Pulse(); }, 3, false},
                                           EventCase{"auto_pulse", false, [](Event& e) { e.Pulse(); }, 1, false},
                                           EventCase{"manual_set_reset", true,
                                                     [](Event& e) {
                                                         e.Set();
                                                         e.Reset();
                                                     },
                                                     3, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A pulse reaches only waiters already sleeping, so with none it leaves nothing to wait on. A set
// lasts until a wait takes it (automatic) or a Reset clears it (manual).
TEST(EventTest, APulseWithNobodyWaitingIsLostAndASetIsKept)
{
    for (const bool manual : {true, false}) {
        auto e = Event::Open(manual ? "e-pulse-m" : "e-pulse-a", manual);
        ASSERT_TRUE(e);
        e->Pulse();
        EXPECT_FALSE(e->Wait(0));
        EXPECT_FALSE(e->Wait(20));
        e->Set();
        EXPECT_TRUE(e->Wait(0));
        EXPECT_EQ(e->Wait(0), manual); // an automatic event reset itself
        e->Reset();
        EXPECT_FALSE(e->Wait(0));
    }
}

// An empty name gives each Open its own event, so setting one leaves the other unset.
TEST(EventTest, AnUnnamedEventBelongsToItsHolderAlone)
{
    auto a = Event::Open(QString(), true);
    auto b = Event::Open(QString(), true);
    ASSERT_TRUE(a && b);
    a->Set();
    EXPECT_TRUE(a->Wait(0));
    EXPECT_FALSE(b->Wait(0));
}

// Once a name holds a mutex, opening it as a semaphore, event or shared memory fails, with an
// error text when asked for.
TEST(SharedObjectTest, ANameHoldsOneKindOfObject)
{
    auto m = Mutex::Open("kind");
    ASSERT_TRUE(m);
    QString error;
    EXPECT_FALSE(Semaphore::Open("kind", 0, 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Event::Open("kind", true));
    EXPECT_FALSE(SharedMemory::Open("kind", 0));
}

// Size 0 only opens existing memory and adopts its size. A creator gets zeroed bytes, and a size
// larger than the existing one is refused. When the last holder closes, the backing file goes, so
// the next Open creates fresh zeroed memory.
TEST(SharedMemoryTest, IsZeroWhenNewSharedWhileHeldAndNewAgainAfterwards)
{
    EXPECT_FALSE(SharedMemory::Open("mem", 0)); // size 0 only opens
    {
        auto a = SharedMemory::Open("mem", 4096);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->Created());
        ASSERT_EQ(a->Size(), 4096u);
        const auto* bytes = static_cast<const unsigned char*>(a->Data());
        EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));
        std::memcpy(a->Data(), "shared", 7);

        auto b = SharedMemory::Open("mem", 0);
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->Created());
        EXPECT_EQ(b->Size(), 4096u);
        EXPECT_STREQ(static_cast<const char*>(b->Data()), "shared");
        EXPECT_FALSE(SharedMemory::Open("mem", 8192)); // larger than it is
        EXPECT_TRUE(ipc::SharedObject::FileExists("mem"));
    }
    EXPECT_FALSE(ipc::SharedObject::FileExists("mem"));
    auto fresh = SharedMemory::Open("mem", 4096);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->Created());
    EXPECT_EQ(static_cast<const char*>(fresh->Data())[0], 0);
}

} // namespace
