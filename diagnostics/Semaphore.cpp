/*
 * Wraps an ipc::Semaphore. Create opens it with a starting count of 1 or 0 and the given maximum,
 * and only then builds the object through the private constructor, so the constructor always
 * receives a semaphore. Get waits up to Time_Out for a unit, and Release returns one, sending
 * failures to the debug output.
 */
#include "diagnostics/Semaphore.h"

#include "platform/ipc/Namespace.h"
#include "platform/shell/Shell.h"

#include <cerrno>

TSemaphore::TSemaphore(const QString& Name, std::unique_ptr<ipc::Semaphore> semaphore)
    : m_semaphore(std::move(semaphore))
    , fCreatedName(Name)
{
    FHandle = reinterpret_cast<quintptr>(m_semaphore.get());
    fSemaphoreCreated = m_semaphore->Created();
    // FWasCreated holds the opposite of Created(), as in TSharedMem.
    FWasCreated = !fSemaphoreCreated;
}

std::unique_ptr<TSemaphore> TSemaphore::Create(const QString& Name, int MaximumCount, bool bSignaled)
{
    QString error;
    auto semaphore = ipc::Semaphore::Open(Name, bSignaled ? 1 : 0, MaximumCount, &error);
    if (!semaphore) {
        shell::OutputDebugString(QStringLiteral("TSemaphore(%1): %2").arg(Name, error));
        return nullptr;
    }
    return std::unique_ptr<TSemaphore>(new TSemaphore(Name, std::move(semaphore)));
}

bool TSemaphore::Get(std::uint32_t Time_Out)
{
    return m_semaphore->Acquire(Time_Out);
}

bool TSemaphore::Release()
{
    int previous = 0;
    if (m_semaphore->Release(&previous))
        return true;
    shell::OutputDebugString(QStringLiteral("TSemaphore.Release failed LastError(%1) lpPreviousCount(%2) ")
                                 .arg(ipc::ErrorText(errno))
                                 .arg(previous));
    return false;
}
