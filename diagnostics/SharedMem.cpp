/*
 * Opens or creates a named shared-memory block and publishes its address, size and creation state;
 * on failure every field keeps its default.
 */
#include "diagnostics/SharedMem.h"

#include "platform/shell/Shell.h"

#include <cstring>

TSharedMem::TSharedMem(const QString& Name, int Size) : FName(Name)
{
    // Size 4096 asks for 5120 bytes; Size 0 or less asks for none, so only an existing block can
    // be opened.
    const std::size_t size = Size > 0 ? std::size_t(Size) + 1024 : 0;
    QString error;
    m_memory = ipc::SharedMemory::Open(Name, size, &error);
    if (!m_memory) {
        fError = size == 0;
        shell::OutputDebugString(QStringLiteral("Error SharedMem(%1) FHandle=0 %2").arg(Name, error));
        return;
    }
    FHandle = reinterpret_cast<quintptr>(m_memory.get());
    FWasCreated = !m_memory->Created();
    FCreated = m_memory->Created();
    FSize = int(m_memory->Size());
    FFileView = m_memory->Data();
}

void TSharedMem::Clear()
{
    if (FFileView)
        std::memset(FFileView, 0, std::size_t(FSize));
}
