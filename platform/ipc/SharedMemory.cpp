/*
 * Opens a named shared block of bytes as a Memory-kind shared object and exposes its payload. No
 * initialiser is needed because creation zero-fills the file.
 */
#include "platform/ipc/SharedMemory.h"

namespace ipc {

SharedMemory::SharedMemory(std::unique_ptr<SharedObject> object) : m_object(std::move(object)) { }

std::unique_ptr<SharedMemory> SharedMemory::Open(const QString& name, std::size_t size, QString* error)
{
    // A new object's file is zero-filled already.
    auto object = SharedObject::Open(name, ObjectKind::Memory, size,
                                     size == 0 ? SharedObject::Mode::OpenOnly : SharedObject::Mode::OpenOrCreate,
                                     nullptr, error);
    if (!object)
        return nullptr;
    return std::unique_ptr<SharedMemory>(new SharedMemory(std::move(object)));
}

} // namespace ipc
