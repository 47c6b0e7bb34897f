#pragma once

#include "diagnostics/HandledObject.h"
#include "platform/ipc/Mutex.h"

#include <QString>

#include <cstdint>
#include <memory>

// A named mutex, opened when it exists and created (not owned) when it does
// not; with Global a new one is named "Global\" + Name. A thread may take it
// again while it holds it. A failed creation leaves Handle 0.
class TMutex : public THandledObject {
public:
    TMutex(const QString& Name, bool Global);

    // True when owned within TimeOut ms, also when the previous owner died
    // holding it (Abandoned tells so). False without a handle.
    bool Get(std::uint32_t TimeOut);
    bool Signal() { return Get(0); }
    bool Release();

    // The last successful Get found the mutex abandoned by a dead owner:
    // what it guards may be half changed.
    bool Abandoned() const { return m_abandoned; }

private:
    std::unique_ptr<ipc::Mutex> m_mutex;
    bool m_abandoned = false;
};
