#pragma once

#include "diagnostics/HandledObject.h"
#include "platform/ipc/SharedMemory.h"

#include <QString>

#include <memory>

// Named shared memory: opened when it exists, otherwise created with Size
// plus 1024 bytes and zero-filled. Size 0 only opens an existing block
// (Error when there is none) and takes its size. Never fails visibly:
// on failure Buffer is empty.
class TSharedMem : public THandledObject {
public:
    TSharedMem(const QString& Name, int Size);

    void Clear();

    QString Name() const { return FName; }
    int Size() const { return FSize; }
    bool Created() const { return FCreated; }
    void* Buffer() const { return FFileView; }
    bool Error() const { return fError; }

private:
    std::unique_ptr<ipc::SharedMemory> m_memory;
    QString FName;
    int FSize = 0;
    bool FCreated = false;
    void* FFileView = nullptr;
    bool fError = false;
};
