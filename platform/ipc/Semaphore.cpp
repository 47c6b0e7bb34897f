/*
 * Keeps a counting semaphore as a State placed in a shared object's payload. Acquire and Release
 * change the count only by compare-and-swap. The sequence word, together with the sleepers
 * counter, is what waiters sleep on and what Release bumps and wakes. No lock is held at any
 * point, so a process that dies mid-call leaves nothing taken.
 */
#include "platform/ipc/Semaphore.h"

#include <cerrno>
#include <new>

namespace ipc {

namespace {

struct State {
    std::atomic<std::uint32_t> count;
    std::atomic<std::uint32_t> sequence; // changes with every release; waiters sleep on it
    // Written only while the object is being created, and read-only afterwards, so it needs no
    // atomic.
    std::uint32_t maximum;
    std::atomic<std::uint32_t> sleepers; // on sequence
};

State& stateOf(const SharedObject& object)
{
    return *static_cast<State*>(object.Payload());
}

} // namespace

Semaphore::Semaphore(std::unique_ptr<SharedObject> object) : m_object(std::move(object)) { }

std::unique_ptr<Semaphore> Semaphore::Open(const QString& name, int initialCount, int maximumCount, QString* error)
{
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        if (error)
            *error = QStringLiteral("The counts of the semaphore %1 are invalid").arg(name);
        return nullptr;
    }
    const auto initialise = [&](void* payload) {
        // Placement new runs in the creator before the object gets its name, so openers always
        // find the fields set.
        auto* state = new (payload) State;
        state->count.store(std::uint32_t(initialCount));
        state->sequence.store(0);
        state->maximum = std::uint32_t(maximumCount);
        state->sleepers.store(0);
        return true;
    };
    auto object = SharedObject::Open(name, ObjectKind::Semaphore, sizeof(State), SharedObject::Mode::OpenOrCreate,
                                     initialise, error);
    if (!object)
        return nullptr;
    return std::unique_ptr<Semaphore>(new Semaphore(std::move(object)));
}

bool Semaphore::Acquire(std::uint32_t timeoutMs)
{
    State& s = stateOf(*m_object);
    const Deadline deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        // The sequence is read before the count is checked. A Release that comes between the check
        // and the wait has already moved the sequence off this value, so the wait does not sleep
        // through it.
        const std::uint32_t sequence = s.sequence.load(std::memory_order_acquire);
        std::uint32_t count = s.count.load(std::memory_order_acquire);
        while (count > 0) {
            if (s.count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
                return true;
        }
        // A time-out of 0 only tries once. Otherwise the loop ends when the deadline has passed or
        // a count is taken.
        if (timeoutMs == 0 || Passed(deadline))
            return false;
        FutexWait(s.sequence, s.sleepers, sequence, deadline);
    }
}

bool Semaphore::Release(int* previousCount)
{
    State& s = stateOf(*m_object);
    std::uint32_t count = s.count.load(std::memory_order_acquire);
    // previousCount is rewritten on each retry, so it ends with the value the successful exchange
    // replaced, or the maximum on overflow; with maximum 1 and count 1 the call returns false and
    // reports 1.
    do {
        if (previousCount)
            *previousCount = int(count);
        if (count >= s.maximum) {
            errno = EOVERFLOW;
            return false;
        }
    } while (!s.count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
    // Bumped after the count, so woken waiters see the new count. Every sleeper is woken; those
    // that lose the race for the count sleep again.
    s.sequence.fetch_add(1, std::memory_order_seq_cst);
    FutexWakeAll(s.sequence, s.sleepers);
    return true;
}

int Semaphore::Count() const
{
    return int(stateOf(*m_object).count.load());
}

} // namespace ipc
