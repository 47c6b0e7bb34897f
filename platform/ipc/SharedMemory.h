#pragma once

// A named block of memory shared between processes, zero when new. It lives
// while some process holds it (SharedObject.h).

#include "platform/ipc/SharedObject.h"

#include <QString>

#include <memory>

namespace ipc {

class SharedMemory {
public:
    // Opens the block of the name or creates it with `size` bytes; size 0
    // only opens an existing block, whatever its size. nullptr and the
    // reason on failure.
    static std::unique_ptr<SharedMemory> Open(const QString& name, std::size_t size, QString* error = nullptr);

    void* Data() const { return m_object->Payload(); }
    std::size_t Size() const { return m_object->PayloadSize(); }
    bool Created() const { return m_object->Created(); }

private:
    explicit SharedMemory(std::unique_ptr<SharedObject> object);

    std::unique_ptr<SharedObject> m_object;
};

} // namespace ipc
