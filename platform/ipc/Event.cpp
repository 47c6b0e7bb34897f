/*
 * Implements the shared event as atomic words in a SharedObject payload that every process opening
 * the same name sees. Set and Pulse change the flag or pulse slot, then bump sequence and wake
 * every futex sleeper. Wait checks the flag, then sequence, and sleeps on sequence until it
 * changes or the deadline passes.
 */
#include "platform/ipc/Event.h"

#include <new>

namespace ipc {

namespace {

struct State {
    std::atomic<std::uint32_t> set;
    // Changes with every Set and Pulse; waiters sleep on it and know by it
    // that something happened since they began.
    std::atomic<std::uint32_t> sequence;
    // An automatic event's pulse: the sequence number it gave, until one
    // waiter that began before it takes it.
    std::atomic<std::uint32_t> pulse;
    // Written once by initialise when the object is created and only read afterwards, so it needs
    // no atomic.
    std::uint32_t manual;
    std::atomic<std::uint32_t> sleepers; // on sequence
};

State& stateOf(const SharedObject& object)
{
    return *static_cast<State*>(object.Payload());
}

} // namespace

Event::Event(std::unique_ptr<SharedObject> object) : m_object(std::move(object)) { }

std::unique_ptr<Event> Event::Open(const QString& name, bool manualReset, QString* error)
{
    const auto initialise = [&](void* payload) {
        auto* state = new (payload) State;
        state->set.store(0);
        state->sequence.store(0);
        state->pulse.store(0);
        state->manual = manualReset ? 1 : 0;
        state->sleepers.store(0);
        return true;
    };
    auto object = SharedObject::Open(name, ObjectKind::Event, sizeof(State), SharedObject::Mode::OpenOrCreate,
                                     initialise, error);
    if (!object)
        return nullptr;
    return std::unique_ptr<Event>(new Event(std::move(object)));
}

void Event::Set()
{
    State& s = stateOf(*m_object);
    s.set.store(1, std::memory_order_release);
    // Bumped after set is stored, so a waiter that sees the new sequence also sees set.
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
    FutexWakeAll(s.sequence, s.sleepers);
}

void Event::Reset()
{
    stateOf(*m_object).set.store(0, std::memory_order_release);
}

void Event::Pulse()
{
    State& s = stateOf(*m_object);
    s.set.store(0, std::memory_order_release);
    std::uint32_t sequence = s.sequence.fetch_add(1, std::memory_order_seq_cst) + 1;
    // Pulse slot 0 means none, so a wrap is skipped: from 0xFFFFFFFF the first add gives 0 and the
    // second gives 1.
    if (sequence == 0) // 0 means "no pulse"
        sequence = s.sequence.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (!s.manual)
        s.pulse.store(sequence, std::memory_order_release);
    FutexWakeAll(s.sequence, s.sleepers);
}

bool Event::Wait(std::uint32_t timeoutMs)
{
    State& s = stateOf(*m_object);
    const Deadline deadline = DeadlineAfter(timeoutMs);
    std::uint32_t began = s.sequence.load(std::memory_order_acquire);
    for (;;) {
        if (s.manual) {
            if (s.set.load(std::memory_order_acquire))
                return true;
        } else {
            std::uint32_t one = 1;
            // Turning 1 into 0 lets exactly one waiter of an automatic event take a Set.
            if (s.set.compare_exchange_strong(one, 0, std::memory_order_acq_rel))
                return true;
        }
        const std::uint32_t now = s.sequence.load(std::memory_order_acquire);
        if (now != began) {
            // Set or pulsed since this wait began.
            if (s.manual)
                return true;
            std::uint32_t pulse = s.pulse.load(std::memory_order_acquire);
            // The signed difference survives wrap-around: with began 0xFFFFFFFE and pulse 1, the
            // difference is 3, so the pulse counts as newer.
            if (pulse != 0 && std::int32_t(pulse - began) > 0
                && s.pulse.compare_exchange_strong(pulse, 0, std::memory_order_acq_rel))
                return true;
            began = now; // another waiter had it; wait on
            continue;
        }
        // A zero time-out checks once and never sleeps.
        if (timeoutMs == 0 || Passed(deadline))
            return false;
        // Sleeps only while sequence still equals now, so a Set or Pulse that lands after the
        // check is not missed.
        FutexWait(s.sequence, s.sleepers, now, deadline);
    }
}

bool Event::IsSet() const
{
    return stateOf(*m_object).set.load() != 0;
}

} // namespace ipc
