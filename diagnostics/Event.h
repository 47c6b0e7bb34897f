#pragma once

#include "diagnostics/HandledObject.h"
#include "platform/ipc/Event.h"

#include <QString>

#include <cstdint>
#include <memory>

// A named event, opened when it exists and created (not set) when it does
// not. An empty name makes an event of this process alone.
class TEvent : public THandledObject {
public:
    // nullptr when the event can be neither opened nor created: the caller
    // abandons what it was doing.
    static std::unique_ptr<TEvent> Create(const QString& Name, bool Manual);

    void Signal();
    void Pulse();
    bool Reset();
    bool Wait(std::uint32_t TimeOut);

private:
    explicit TEvent(std::unique_ptr<ipc::Event> event);

    std::unique_ptr<ipc::Event> m_event;
};
