#pragma once

// A named counting semaphore with a maximum count, shared between
// processes. The count is a word in a shared object, taken and given with
// atomic operations; waiters sleep on a futex. Nothing is held while
// waiting, so a process that dies at any point leaves the semaphore usable.

#include "platform/ipc/SharedObject.h"
#include "platform/ipc/Waits.h"

#include <QString>

#include <memory>

namespace ipc {

class Semaphore {
public:
    // Opens the semaphore of the name; creates it with the initial and
    // maximum count when missing (an existing one keeps its own). nullptr
    // and the reason on failure, also for a maximum below 1 or an initial
    // count outside 0..maximum.
    static std::unique_ptr<Semaphore> Open(const QString& name, int initialCount, int maximumCount,
                                           QString* error = nullptr);

    // True when a count was taken within the time-out.
    bool Acquire(std::uint32_t timeoutMs);
    // Adds one; false (errno EOVERFLOW) at the maximum. previousCount gets
    // the count before the call either way.
    bool Release(int* previousCount = nullptr);

    int Count() const;
    bool Created() const { return m_object->Created(); }

private:
    explicit Semaphore(std::unique_ptr<SharedObject> object);

    std::unique_ptr<SharedObject> m_object;
};

} // namespace ipc
