#pragma once

// A shared trace list: a ring of 3000 entries in a memory-mapped log file of
// exactly 867016 bytes, shared by every process that opens the same file,
// and guarded by a named mutex. Writers append; readers copy the whole ring.
//
// An entry is written before the head of the ring names it, and its number
// last of all, so a writer killed halfway leaves either its finished entry
// (which the next taker of the mutex publishes) or a slot numbered 0, which
// readers pass over: nobody ever reads a half-written entry as a whole one.

#include "diagnostics/MMFile.h"
#include "diagnostics/Mutex.h"
#include "utilities/TraceEntrys.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class TIPCTracer {
public:
    enum class Access {
        ReadWrite,
        // For viewers: maps an existing log file read-only, creates and
        // replaces nothing, writes nothing, clears no new-entry flag.
        ReadOnly,
    };

    static constexpr int FileSize = int(sizeof(TTraceEntrys));

    // Never fails visibly: without a usable file or mutex the object exists,
    // Add writes nothing and the reads do nothing. sEventName is accepted and
    // not used.
    TIPCTracer(const QString& sBufferName, const QString& sMutexName, const QString& sEventName,
               const QString& sFileName, int MaxTrys, Access access = Access::ReadWrite);
    ~TIPCTracer();
    TIPCTracer(const TIPCTracer&) = delete;
    TIPCTracer& operator=(const TIPCTracer&) = delete;

    void Add(QStringView sModuleName, QStringView sObjectName, QStringView sMsg);
    void Clear();
    // Copies the ring and marks every entry seen. Unchanged when the mutex
    // cannot be taken.
    void GetAllEntrys(TTraceEntrys& TraceLst);
    // The newest entry, read without the mutex; all zeros while the ring is
    // empty.
    TEntry lastAddedEntry() const;
    // Replaces the lines by one line per entry, oldest first, and marks every
    // entry seen.
    void CopyAllEntrysToList(QStringList* StrLst);

    // Copies the ring under the mutex and changes nothing; false when there
    // is no list or the mutex cannot be taken.
    bool PeekAllEntrys(TTraceEntrys& TraceLst);

    // A list is there to write to or read from.
    bool Usable() const { return m_view != nullptr && FMutex && FMutex->Handle() != 0; }
    // Why the list is not usable; empty when it is.
    QString OpenError() const { return m_openError; }

    int Tag = 0;

private:
    bool lock();
    void unlock();
    void repairAfterDeadWriter();

    std::unique_ptr<TMMFile> FMMFile;
    std::unique_ptr<TMutex> FMutex;
    TTraceEntrys* pTraceList = nullptr; // writable view; null when read-only
    const TTraceEntrys* m_view = nullptr;
    std::unique_ptr<TTraceEntrys> m_copy; // CopyAllEntrysToList's private buffer
    QString m_openError;
    double m_flushedAt = 0; // the time of the entry at the last flush
};
