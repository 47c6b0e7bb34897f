#pragma once

#include "diagnostics/HandledObject.h"
#include "platform/ipc/Semaphore.h"

#include <QString>

#include <cstdint>
#include <memory>

// A named semaphore, opened when it exists and otherwise created with the
// count 1 (bSignaled) or 0 and the given maximum.
class TSemaphore : public THandledObject {
public:
    // nullptr when it can be neither opened nor created.
    static std::unique_ptr<TSemaphore> Create(const QString& Name, int MaximumCount, bool bSignaled);

    bool Get(std::uint32_t Time_Out);
    // Adds one to the count; false at the maximum, where the count stays.
    bool Release();

    QString CreatedName() const { return fCreatedName; }
    bool SemaphoreCreated() const { return fSemaphoreCreated; }

private:
    TSemaphore(const QString& Name, std::unique_ptr<ipc::Semaphore> semaphore);

    std::unique_ptr<ipc::Semaphore> m_semaphore;
    QString fCreatedName;
    bool fSemaphoreCreated = false;
};
