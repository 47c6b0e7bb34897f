#pragma once

// A named mutex shared between processes: a robust, process-shared,
// recursive pthread mutex in a shared object. A thread may take it again
// while it holds it; a holder that dies (thread or process) leaves it to
// the next taker, who is told the previous owner abandoned it.

#include "platform/ipc/SharedObject.h"
#include "platform/ipc/Waits.h"

#include <QString>

#include <memory>

namespace ipc {

class Mutex {
public:
    enum class LockResult {
        Acquired,
        Abandoned, // acquired; the previous owner died holding it
        TimedOut,
        Failed,
    };

    // Opens the mutex of the name, or creates it (not owned) unless
    // openOnly. nullptr and the reason on failure.
    static std::unique_ptr<Mutex> Open(const QString& name, QString* error = nullptr, bool openOnly = false);

    LockResult Lock(std::uint32_t timeoutMs);
    // False when this thread does not hold it; errno tells why.
    bool Unlock();

    bool Created() const { return m_object->Created(); }

private:
    explicit Mutex(std::unique_ptr<SharedObject> object);

    std::unique_ptr<SharedObject> m_object;
};

} // namespace ipc
