#pragma once

#include <cstdint>

// Waits the given time while the GUI thread's events are processed; returns
// no earlier than the deadline.
void ProcessMessagesFor(std::int64_t milliseconds);

// Waits in 100 ms steps, processing events, until the flag is clear, the
// application is shutting down or the timeout has passed. True unless the
// time ran out with the flag still set.
bool WaitForFlagClear(const bool& flag, int timeoutMs);
