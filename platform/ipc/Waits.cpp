/*
 * Turns millisecond time-outs into absolute deadlines on the monotonic clock, and puts threads of
 * any process to sleep on a 32-bit atomic word through the futex call. Because a deadline is
 * absolute, a caller can pass the same one to repeated FutexWait calls after spurious returns
 * without stretching the total wait, and can ask Passed when to give up. FutexWakeAll reads the
 * sleepers count that FutexWait raises, so that a wake skips the system call while nobody sleeps.
 */
#include "platform/ipc/Waits.h"

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ipc {

// The futex call reads the word as a plain 32-bit integer, so the atomic must be exactly four
// bytes with no lock stored beside it.
static_assert(sizeof(std::atomic<std::uint32_t>) == 4 && std::atomic<std::uint32_t>::is_always_lock_free);

Deadline DeadlineAfter(std::uint32_t timeoutMs)
{
    Deadline d;
    if (timeoutMs == Infinite) {
        d.infinite = true;
        return d;
    }
    clock_gettime(CLOCK_MONOTONIC, &d.at);
    d.at.tv_sec += time_t(timeoutMs / 1000);
    d.at.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    // Both nanosecond parts stay below one second, so one carry is enough: 1500 ms from 10.7 s
    // gives 11 s plus 1.2e9 ns, which becomes 12.2 s.
    if (d.at.tv_nsec >= 1000000000L) {
        d.at.tv_sec += 1;
        d.at.tv_nsec -= 1000000000L;
    }
    return d;
}

bool Passed(const Deadline& deadline)
{
    if (deadline.infinite)
        return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.at.tv_sec || (now.tv_sec == deadline.at.tv_sec && now.tv_nsec >= deadline.at.tv_nsec);
}

void FutexWait(std::atomic<std::uint32_t>& word, std::atomic<std::uint32_t>& sleepers, std::uint32_t expected,
               const Deadline& deadline)
{
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    // FUTEX_WAIT_BITSET takes an absolute time on the monotonic clock; the
    // shared (not private) form works between processes.
    if (word.load(std::memory_order_seq_cst) == expected)
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_BITSET, expected,
                  deadline.infinite ? nullptr : &deadline.at, nullptr, FUTEX_BITSET_MATCH_ANY);
    sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void FutexWakeAll(std::atomic<std::uint32_t>& word, const std::atomic<std::uint32_t>& sleepers)
{
    if (sleepers.load(std::memory_order_seq_cst) == 0)
        return;
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace ipc
