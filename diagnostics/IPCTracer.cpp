#include "diagnostics/IPCTracer.h"

#include "diagnostics/TraceClock.h"
#include "diagnostics/TraceText.h"
#include "platform/ipc/Waits.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr std::int32_t LastNumber = 100000000;
constexpr double OneSecond = 1.0 / 86400.0;

std::uint32_t nextNumber(std::int32_t current)
{
    return current >= LastNumber || current < 0 ? 1u : std::uint32_t(current + 1);
}

int nextSlot(std::int32_t lineNr)
{
    return lineNr >= TraceSlots || lineNr < 0 ? 1 : lineNr + 1;
}

// Keeps the compiler from moving the stores of an entry across each other:
// the order is what a reader after a killed writer relies on.
void storeOrder()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

} // namespace

TIPCTracer::TIPCTracer(const QString& sBufferName, const QString& sMutexName, const QString& /*sEventName*/,
                       const QString& sFileName, int MaxTrys, Access access)
{
    const bool readOnly = access == Access::ReadOnly;
    FMMFile = TMMFile::Create(sBufferName, sFileName, FileSize, MaxTrys, &m_openError,
                              readOnly ? TMMFile::Access::ReadOnly : TMMFile::Access::ReadWrite);
    if (FMMFile && FMMFile->Buffer() && FMMFile->Size() == FileSize) {
        m_view = static_cast<const TTraceEntrys*>(FMMFile->Buffer());
        if (!readOnly)
            pTraceList = static_cast<TTraceEntrys*>(FMMFile->Buffer());
    } else if (m_openError.isEmpty()) {
        m_openError = QStringLiteral("TraceList is not Assigned");
    }
    FMutex = std::make_unique<TMutex>(sMutexName, false);
    if (FMutex->Handle() == 0 && m_openError.isEmpty())
        m_openError = QStringLiteral("Error Mutex(%1)").arg(sMutexName);
    // A viewer reports for itself; a module's list has nobody else to tell.
    if (!m_openError.isEmpty() && !readOnly)
        shell::OutputDebugString(QStringLiteral("TIPCTracer(%1): %2").arg(sBufferName, m_openError));
}

TIPCTracer::~TIPCTracer() = default;

bool TIPCTracer::lock()
{
    if (!Usable() || !FMutex->Get(ipc::Infinite))
        return false;
    if (FMutex->Abandoned() && pTraceList)
        repairAfterDeadWriter();
    return true;
}

void TIPCTracer::unlock()
{
    FMutex->Release();
}

// The previous holder of the mutex died inside Add or Clear. Add writes the
// slot (number 0 first, the number last), then LineNr, ContinuousNr, Count
// and the flag; finish what it finished and drop what it did not.
void TIPCTracer::repairAfterDeadWriter()
{
    TTraceEntrys& list = *pTraceList;
    const int k = nextSlot(list.LineNr);
    TEntry& next = list.Entry[k - 1];
    const int count = std::clamp(list.Count, 0, TraceSlots);
    if (next.Nr == nextNumber(list.ContinuousNr)) {
        // The entry was complete; only the head did not name it yet.
        list.LineNr = k;
        list.ContinuousNr = std::int32_t(next.Nr);
        list.Count = std::min(count + 1, TraceSlots);
        list.NewEntry[k - 1] = 1;
    } else if (next.Nr == 0 && (count == TraceSlots || k <= count)) {
        // The oldest entry was being overwritten: it is gone, and no half of
        // the new one stays behind.
        std::memset(&next, 0, sizeof next);
    } else if (list.LineNr >= 1 && list.LineNr <= TraceSlots) {
        // The head was written halfway. (A reader that died holding the
        // mutex left a sound ring, and nothing here changes it.)
        const TEntry& newest = list.Entry[list.LineNr - 1];
        bool changed = false;
        if (newest.Nr != 0 && newest.Nr != std::uint32_t(list.ContinuousNr)) {
            list.ContinuousNr = std::int32_t(newest.Nr);
            changed = true;
        }
        if (count < list.LineNr) {
            list.Count = list.LineNr;
            changed = true;
        }
        if (changed)
            list.NewEntry[list.LineNr - 1] = 1;
    }
    FMMFile->Flush();
}

void TIPCTracer::Add(QStringView sModuleName, QStringView sObjectName, QStringView sMsg)
{
    const double t = TraceLocalNow();
    if (!pTraceList || !lock())
        return;
    TTraceEntrys& list = *pTraceList;
    const std::uint32_t nr = nextNumber(list.ContinuousNr);
    const int count = std::clamp(list.Count, 0, TraceSlots);
    // While the ring fills, LineNr equals Count; where a damaged head says
    // otherwise, the entry goes where readers look for it.
    const int k = count < TraceSlots ? count + 1 : nextSlot(list.LineNr);

    TEntry& entry = list.Entry[k - 1];
    entry.Nr = 0;
    storeOrder();
    entry.Padding1 = 0;
    entry.Time = t;
    EncodeTraceText(entry.ModuleName, sizeof entry.ModuleName, sModuleName);
    EncodeTraceText(entry.ObjectName, sizeof entry.ObjectName, sObjectName);
    EncodeTraceText(entry.Msg, sizeof entry.Msg, sMsg);
    entry.Padding2[0] = entry.Padding2[1] = 0;
    storeOrder();
    entry.Nr = nr;
    storeOrder();
    list.LineNr = k;
    list.ContinuousNr = std::int32_t(nr);
    list.Count = std::min(count + 1, TraceSlots);
    list.NewEntry[k - 1] = 1;

    // The ring is pushed towards the disk at most once a second from each
    // list: the flush only schedules the write-back (Linux writes dirty
    // shared pages back by itself in any case), and a system call at every
    // entry would cost more than the entry.
    if (t >= m_flushedAt + OneSecond || t < m_flushedAt) {
        FMMFile->Flush();
        m_flushedAt = t;
    }
    unlock();
}

void TIPCTracer::Clear()
{
    if (!pTraceList || !lock())
        return;
    // The head first: a writer killed halfway leaves an empty ring.
    pTraceList->Count = 0;
    pTraceList->LineNr = 0;
    pTraceList->ContinuousNr = 0;
    storeOrder();
    std::memset(pTraceList->NewEntry, 0, sizeof pTraceList->NewEntry);
    std::memset(pTraceList->Padding, 0, sizeof pTraceList->Padding);
    std::memset(pTraceList->Entry, 0, sizeof pTraceList->Entry);
    FMMFile->Flush();
    unlock();
}

void TIPCTracer::GetAllEntrys(TTraceEntrys& TraceLst)
{
    if (!lock())
        return;
    std::memcpy(&TraceLst, m_view, sizeof TraceLst);
    if (pTraceList)
        std::memset(pTraceList->NewEntry, 0, sizeof pTraceList->NewEntry);
    unlock();
}

bool TIPCTracer::PeekAllEntrys(TTraceEntrys& TraceLst)
{
    if (!lock())
        return false;
    std::memcpy(&TraceLst, m_view, sizeof TraceLst);
    unlock();
    return true;
}

TEntry TIPCTracer::lastAddedEntry() const
{
    TEntry entry{};
    if (!m_view)
        return entry;
    const std::int32_t k = m_view->LineNr;
    if (k >= 1 && k <= TraceSlots)
        std::memcpy(&entry, &m_view->Entry[k - 1], sizeof entry);
    return entry;
}

void TIPCTracer::CopyAllEntrysToList(QStringList* StrLst)
{
    if (!m_view)
        return;
    if (!m_copy)
        m_copy = std::make_unique<TTraceEntrys>();
    std::memset(m_copy.get(), 0, sizeof(TTraceEntrys));
    if (lock()) {
        std::memcpy(m_copy.get(), m_view, sizeof(TTraceEntrys));
        if (pTraceList)
            std::memset(pTraceList->NewEntry, 0, sizeof pTraceList->NewEntry);
        unlock();
    }
    if (StrLst)
        *StrLst = TraceLines(*m_copy);
}
