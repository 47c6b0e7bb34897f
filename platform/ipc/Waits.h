#pragma once

// Time-outs and the futex waits below the semaphores and events. Time-outs
// are milliseconds on the monotonic clock, so that a change of the wall
// clock neither shortens nor stretches a wait; Infinite waits for ever.

#include <atomic>
#include <cstdint>
#include <ctime>

namespace ipc {

inline constexpr std::uint32_t Infinite = 0xFFFFFFFF;

struct Deadline {
    bool infinite = false;
    timespec at{};
};

Deadline DeadlineAfter(std::uint32_t timeoutMs);
bool Passed(const Deadline& deadline);

// Sleeps while *word holds expected, until woken or the deadline; spurious
// returns are possible, callers look again. Works across processes.
//
// sleepers counts who sleeps on the word, so that a wake costs no system
// call while nobody sleeps (as on every uncontended hand-over). A waker
// changes the word with a sequentially consistent read-modify-write before
// it calls FutexWakeAll; a sleeper counts itself before the kernel compares
// the word, so either the waker sees the count or the sleeper sees the new
// word. A sleeper killed in its sleep leaves the count high: wakes then go
// to the kernel needlessly, and nothing is missed.
void FutexWait(std::atomic<std::uint32_t>& word, std::atomic<std::uint32_t>& sleepers, std::uint32_t expected,
               const Deadline& deadline);
void FutexWakeAll(std::atomic<std::uint32_t>& word, const std::atomic<std::uint32_t>& sleepers);

} // namespace ipc
