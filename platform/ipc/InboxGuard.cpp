#include "platform/ipc/InboxGuard.h"

#include <cerrno>
#include <new>
#include <pthread.h>

namespace ipc {

namespace {

enum Phase : std::uint32_t {
    PhaseFree = 0,
    PhaseTaken = 1, // a writer holds the mutex and writes
    PhaseHandedOver = 2, // a complete message waits for the reader
};

struct State {
    // Held by the writer from Take to HandOver: robust, so that the system
    // lets go of it when the writer dies.
    pthread_mutex_t writer;
    std::atomic<std::uint32_t> phase;
    std::atomic<std::uint32_t> sequence; // changes with every freeing; writers wait on it
    std::atomic<std::uint32_t> sleepers; // writers asleep on sequence
};

State& stateOf(const SharedObject& object)
{
    return *static_cast<State*>(object.Payload());
}

void setPhase(State& s, Phase phase)
{
    s.phase.store(phase, std::memory_order_release);
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
    FutexWakeAll(s.sequence, s.sleepers);
}

} // namespace

InboxGuard::InboxGuard(std::unique_ptr<SharedObject> object) : m_object(std::move(object)) { }

InboxGuard::~InboxGuard()
{
    // Never unmapped while locked: the mutex sits on this thread's list of
    // robust mutexes until it is unlocked.
    if (m_taken)
        Release();
}

std::unique_ptr<InboxGuard> InboxGuard::Open(const QString& name, QString* error)
{
    const auto initialise = [](void* payload) {
        auto* state = new (payload) State;
        state->phase.store(PhaseFree);
        state->sequence.store(0);
        state->sleepers.store(0);
        pthread_mutexattr_t attr;
        if (pthread_mutexattr_init(&attr) != 0)
            return false;
        const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0
            && pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0
            && pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK) == 0
            && pthread_mutex_init(&state->writer, &attr) == 0;
        pthread_mutexattr_destroy(&attr);
        return ok;
    };
    auto object = SharedObject::Open(name, ObjectKind::InboxGuard, sizeof(State), SharedObject::Mode::OpenOrCreate,
                                     initialise, error);
    if (!object)
        return nullptr;
    return std::unique_ptr<InboxGuard>(new InboxGuard(std::move(object)));
}

bool InboxGuard::Take(std::uint32_t timeoutMs)
{
    if (m_taken) {
        errno = EDEADLK;
        return false;
    }
    State& s = stateOf(*m_object);
    const Deadline deadline = DeadlineAfter(timeoutMs);
    int rc;
    if (timeoutMs == Infinite)
        rc = pthread_mutex_lock(&s.writer);
    else if (timeoutMs == 0)
        rc = pthread_mutex_trylock(&s.writer);
    else
        rc = pthread_mutex_clocklock(&s.writer, CLOCK_MONOTONIC, &deadline.at);
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(&s.writer);
    else if (rc != 0) {
        errno = rc == EBUSY ? ETIMEDOUT : rc;
        return false;
    }
    // "Taken" belongs to whoever holds the mutex, and that is this thread
    // now: a writer that died before handing over left it so. Its message
    // was never the reader's and is written over.
    std::uint32_t taken = PhaseTaken;
    s.phase.compare_exchange_strong(taken, PhaseFree, std::memory_order_acq_rel);
    for (;;) {
        const std::uint32_t sequence = s.sequence.load(std::memory_order_acquire);
        if (s.phase.load(std::memory_order_acquire) == PhaseFree) {
            s.phase.store(PhaseTaken, std::memory_order_release);
            m_taken = true;
            return true;
        }
        // A message waits for the reader; the mutex is kept meanwhile, so
        // the writers still come in their order.
        if (timeoutMs == 0 || Passed(deadline))
            break;
        FutexWait(s.sequence, s.sleepers, sequence, deadline);
    }
    pthread_mutex_unlock(&s.writer);
    errno = ETIMEDOUT;
    return false;
}

bool InboxGuard::HandOver()
{
    if (!m_taken)
        return false;
    State& s = stateOf(*m_object);
    // Handed over before the mutex goes: a writer that dies in between has
    // still given the reader a complete message.
    setPhase(s, PhaseHandedOver);
    m_taken = false;
    pthread_mutex_unlock(&s.writer);
    return true;
}

bool InboxGuard::Release()
{
    State& s = stateOf(*m_object);
    if (m_taken) {
        setPhase(s, PhaseFree);
        m_taken = false;
        pthread_mutex_unlock(&s.writer);
        return true;
    }
    if (s.phase.exchange(PhaseFree, std::memory_order_acq_rel) == PhaseFree) {
        errno = EOVERFLOW;
        return false;
    }
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
    FutexWakeAll(s.sequence, s.sleepers);
    return true;
}

bool InboxGuard::HandedOver() const
{
    return stateOf(*m_object).phase.load(std::memory_order_acquire) == PhaseHandedOver;
}

bool InboxGuard::IsFree() const
{
    return stateOf(*m_object).phase.load(std::memory_order_acquire) == PhaseFree;
}

} // namespace ipc
