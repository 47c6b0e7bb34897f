#pragma once

#include "diagnostics/HandledObject.h"
#include "platform/ipc/MappedFile.h"

#include <QString>

#include <memory>

// A memory-mapped file shared by every process that maps it. The file gets
// exactly Size bytes: a missing one is created full of zeros, one of another
// size replaced by such a file. Name names the mapping; processes share the
// bytes through the file itself. A file is written only where nobody else
// can put one in its place: not in a link to a folder, nor in a folder of
// another user (root's aside) or one that others may change (but for one
// like /tmp, where nobody may replace another's file), and never into a
// file of another user.
class TMMFile : public THandledObject {
public:
    enum class Access {
        ReadWrite,
        ReadOnly, // an existing file of exactly Size bytes, changed in no way
    };

    // Up to MaxTrys attempts, 500 ms apart (events are processed meanwhile).
    // nullptr and the reason ("Error FileOpen(...) ...") on failure.
    static std::unique_ptr<TMMFile> Create(const QString& Name, const QString& FileName, int Size, int MaxTrys,
                                           QString* error = nullptr, Access access = Access::ReadWrite);

    QString Name() const { return FName; }
    int Size() const { return FSize; }
    bool Created() const { return FCreated; }
    void* Buffer() const { return FFileView; }
    bool FileWasExists() const { return FFileWasExists; }

    // Schedules the write-back to the disk and returns at once.
    void Flush() const { m_file->FlushAsync(); }

private:
    TMMFile() = default;

    std::unique_ptr<ipc::MappedFile> m_file;
    QString FName;
    int FSize = 0;
    bool FCreated = false;
    void* FFileView = nullptr;
    bool FFileWasExists = false;
};
