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
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const Deadline& deadline);
void FutexWakeAll(std::atomic<std::uint32_t>& word);

} // namespace ipc
