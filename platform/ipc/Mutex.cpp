/*
 * Places a robust, process-shared, recursive pthread mutex in the payload of a shared object of
 * kind Mutex. Open sets the mutex attributes up only when it creates the object. Lock turns the
 * time-out into a blocking, trying or timed pthread call and turns the result into a LockResult.
 */
#include "platform/ipc/Mutex.h"

#include <cerrno>
#include <pthread.h>

namespace ipc {

namespace {

pthread_mutex_t* mutexOf(const SharedObject& object)
{
    return static_cast<pthread_mutex_t*>(object.Payload());
}

} // namespace

Mutex::Mutex(std::unique_ptr<SharedObject> object) : m_object(std::move(object)) { }

std::unique_ptr<Mutex> Mutex::Open(const QString& name, QString* error, bool openOnly)
{
    // Runs only when the object is created. The attribute object is destroyed whether or not
    // initialisation succeeded.
    const auto initialise = [](void* payload) {
        pthread_mutexattr_t attr;
        if (pthread_mutexattr_init(&attr) != 0)
            return false;
        const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0
            && pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0
            && pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0
            && pthread_mutex_init(static_cast<pthread_mutex_t*>(payload), &attr) == 0;
        pthread_mutexattr_destroy(&attr);
        return ok;
    };
    // With openOnly the object is never created, so initialise never runs.
    auto object = SharedObject::Open(name, ObjectKind::Mutex, sizeof(pthread_mutex_t),
                                     openOnly ? SharedObject::Mode::OpenOnly : SharedObject::Mode::OpenOrCreate,
                                     initialise, error);
    if (!object)
        return nullptr;
    return std::unique_ptr<Mutex>(new Mutex(std::move(object)));
}

Mutex::LockResult Mutex::Lock(std::uint32_t timeoutMs)
{
    pthread_mutex_t* m = mutexOf(*m_object);
    int rc;
    // Infinite blocks, 0 only tries once (EBUSY counts as a time-out), and anything else waits on
    // the monotonic clock, so changes to the wall clock do not shorten or lengthen the wait.
    if (timeoutMs == Infinite) {
        rc = pthread_mutex_lock(m);
    } else if (timeoutMs == 0) {
        rc = pthread_mutex_trylock(m);
    } else {
        const Deadline deadline = DeadlineAfter(timeoutMs);
        rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline.at);
    }
    switch (rc) {
    case 0:
        return LockResult::Acquired;
    case EOWNERDEAD:
        // Ours now; mark it usable again, or every later taker fails.
        pthread_mutex_consistent(m);
        return LockResult::Abandoned;
    case EBUSY:
    case ETIMEDOUT:
        return LockResult::TimedOut;
    default:
        // pthread functions return their error instead of setting errno, so it is copied there for
        // the caller.
        errno = rc;
        return LockResult::Failed;
    }
}

bool Mutex::Unlock()
{
    const int rc = pthread_mutex_unlock(mutexOf(*m_object));
    if (rc != 0)
        errno = rc;
    return rc == 0;
}

} // namespace ipc
