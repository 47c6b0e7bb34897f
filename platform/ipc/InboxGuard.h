#pragma once

// The guard of an inbox that one process writes and another reads: a
// semaphore of count 1 that a writer takes before it writes, hands over to
// the reader when the message is complete, and that the reader gives back
// once it has copied the message out.
//
// Unlike a plain counting semaphore, a writer that dies between taking and
// handing over does not keep it taken for good: the taker holds a robust
// mutex from Take to HandOver, which the system lets go with the dead
// thread, and the next taker finds the half-written inbox free again. A
// message handed over stays the reader's until it is read, also when the
// writer dies at once or the reader dies before giving it back: the next
// reader finds it by HandedOver, so a reader looks there, not only at its
// event, before it waits and whenever it wakes.
//
//   writer: Take, write the inbox, HandOver, set the reader's event
//   reader: wake by the event or by HandedOver; copy the inbox; Release

#include "platform/ipc/SharedObject.h"
#include "platform/ipc/Waits.h"

#include <QString>

#include <memory>

namespace ipc {

class InboxGuard {
public:
    ~InboxGuard();
    InboxGuard(const InboxGuard&) = delete;
    InboxGuard& operator=(const InboxGuard&) = delete;

    // Opens the guard of the name, or creates it free. nullptr and the
    // reason on failure.
    static std::unique_ptr<InboxGuard> Open(const QString& name, QString* error = nullptr);

    // True when the inbox became this writer's within the time-out. The
    // calling thread holds it until it calls HandOver or Release; a thread
    // that holds it already is refused at once.
    bool Take(std::uint32_t timeoutMs);
    // The message is complete: the inbox is the reader's from now on. False
    // when this instance did not take it.
    bool HandOver();
    // Frees the inbox: the reader after copying, a writer that gives up
    // before handing over, or anybody who frees it by force. False (errno
    // EOVERFLOW) when it was free already.
    bool Release();

    // A message was handed over and is not yet read.
    bool HandedOver() const;
    // Nobody writes the inbox and no message waits in it.
    bool IsFree() const;
    bool Created() const { return m_object->Created(); }

private:
    explicit InboxGuard(std::unique_ptr<SharedObject> object);

    std::unique_ptr<SharedObject> m_object;
    bool m_taken = false; // this instance holds the writer's mutex
};

} // namespace ipc
