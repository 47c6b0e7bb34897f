/*
 * Wraps a named ipc::Event as a THandledObject: Create opens or makes the event and returns null
 * on failure, and the other methods forward to it.
 */
#include "diagnostics/Event.h"

#include "platform/shell/Shell.h"

TEvent::TEvent(std::unique_ptr<ipc::Event> event) : m_event(std::move(event))
{
    FHandle = reinterpret_cast<quintptr>(m_event.get());
    // Inverted to keep THandledObject's sense: true when an existing event was opened rather than
    // made here.
    FWasCreated = !m_event->Created();
}

std::unique_ptr<TEvent> TEvent::Create(const QString& Name, bool Manual)
{
    QString error;
    auto event = ipc::Event::Open(Name, Manual, &error);
    if (!event) {
        shell::OutputDebugString(QStringLiteral("TEvent(%1): %2").arg(Name, error));
        return nullptr;
    }
    return std::unique_ptr<TEvent>(new TEvent(std::move(event)));
}

void TEvent::Signal()
{
    m_event->Set();
}

void TEvent::Pulse()
{
    m_event->Pulse();
}

bool TEvent::Reset()
{
    m_event->Reset();
    return true;
}

bool TEvent::Wait(std::uint32_t TimeOut)
{
    return m_event->Wait(TimeOut);
}
