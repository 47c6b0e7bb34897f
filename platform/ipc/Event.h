#pragma once

// A named event shared between processes, with manual or automatic reset.
// Set releases every waiter of a manual event and stays set until Reset;
// an automatic event releases one waiter and resets itself. Pulse releases
// the waiters of the moment (all of them, or one for an automatic event)
// and leaves the event reset. Like the semaphore, the event is a few atomic
// words in a shared object with waiters on a futex, so no process holds
// anything while it waits.

#include "platform/ipc/SharedObject.h"
#include "platform/ipc/Waits.h"

#include <QString>

#include <memory>

namespace ipc {

class Event {
public:
    // Opens the event of the name, or creates it, not set; an existing one
    // keeps its own kind of reset. An empty name makes an event of this
    // process alone. nullptr and the reason on failure.
    static std::unique_ptr<Event> Open(const QString& name, bool manualReset, QString* error = nullptr);

    void Set();
    void Reset();
    void Pulse();
    // True when the event was set, or pulsed, within the time-out.
    bool Wait(std::uint32_t timeoutMs);

    bool IsSet() const;
    bool Created() const { return m_object->Created(); }

private:
    explicit Event(std::unique_ptr<SharedObject> object);

    std::unique_ptr<SharedObject> m_object;
};

} // namespace ipc
