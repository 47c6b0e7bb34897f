/*
 * Wraps an ipc::Mutex behind THandledObject. The constructor opens it, Get waits for it and
 * records whether the previous owner abandoned it, and Release unlocks it, sending any failure to
 * the debug output. FHandle holds the ipc object's address.
 */
#include "diagnostics/Mutex.h"

#include "platform/ipc/Namespace.h"
#include "platform/shell/Shell.h"

#include <cerrno>

TMutex::TMutex(const QString& Name, bool Global)
{
    m_mutex = ipc::Mutex::Open(Name, nullptr, true);
    if (m_mutex) {
        FWasCreated = true;
    } else {
        QString error;
        // Only reached when the first Open fails. Global adds the "Global\" prefix only here, and
        // the error text goes to the debug output.
        m_mutex = ipc::Mutex::Open(Global ? QStringLiteral("Global\\") + Name : Name, &error);
        if (!m_mutex)
            shell::OutputDebugString(QStringLiteral("TMutex(%1): %2").arg(Name, error));
        FWasCreated = false;
    }
    FHandle = reinterpret_cast<quintptr>(m_mutex.get());
}

bool TMutex::Get(std::uint32_t TimeOut)
{
    if (!m_mutex)
        return false;
    switch (m_mutex->Lock(TimeOut)) {
    case ipc::Mutex::LockResult::Acquired:
        m_abandoned = false;
        return true;
    case ipc::Mutex::LockResult::Abandoned:
        m_abandoned = true;
        return true;
    case ipc::Mutex::LockResult::TimedOut:
    case ipc::Mutex::LockResult::Failed:
        break;
    }
    return false;
}

bool TMutex::Release()
{
    if (m_mutex && m_mutex->Unlock())
        return true;
    const int error = m_mutex ? errno : EBADF;
    shell::OutputDebugString(QStringLiteral("TMutex.Release failed LastError(%1)").arg(ipc::ErrorText(error)));
    return false;
}
