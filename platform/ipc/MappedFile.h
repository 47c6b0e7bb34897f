#pragma once

// A file mapped into memory and shared with every process that maps it.
// Opening with a size makes sure the file has exactly that size: a missing
// file is created full of zeros, a file of another size is replaced by such
// a file, and nothing else is touched (a folder or link where the file
// should be is an error, and so is a file of another user when opened for
// writing). Files are created for their owner only, and a new
// or replacing file appears at once with its full size, so a process that
// opens it at the same time never sees a short one.

#include <QString>

#include <cstddef>
#include <memory>

namespace ipc {

class MappedFile {
public:
    enum class Access {
        ReadWrite,
        ReadOnly, // maps an existing file as it is; creates and replaces nothing
    };

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // size 0: map the file at whatever size it has (it must exist and not be
    // empty). nullptr and the reason on failure.
    static std::unique_ptr<MappedFile> Open(const QString& fileName, std::size_t size, Access access,
                                            QString* error = nullptr);

    void* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // The file was there before (with the right size, or it was replaced).
    bool FileExisted() const { return m_existed; }
    bool Replaced() const { return m_replaced; }

    // Schedules the write-back of the mapping and returns at once.
    void FlushAsync() const;

private:
    MappedFile() = default;

    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_existed = false;
    bool m_replaced = false;
};

} // namespace ipc
