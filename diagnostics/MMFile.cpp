#include "diagnostics/MMFile.h"

#include "utilities/Waiting.h"

#include <algorithm>

std::unique_ptr<TMMFile> TMMFile::Create(const QString& Name, const QString& FileName, int Size, int MaxTrys,
                                         QString* error, Access access)
{
    std::unique_ptr<TMMFile> file(new TMMFile);
    file->FName = Name;
    file->FWasCreated = true;
    const std::size_t size = Size > 0 ? std::size_t(Size) : 0;
    const auto mode = access == Access::ReadOnly ? ipc::MappedFile::Access::ReadOnly :
                                                   ipc::MappedFile::Access::ReadWrite;
    QString reason;
    for (int attempt = 0; attempt < std::max(MaxTrys, 1); ++attempt) {
        if (attempt > 0)
            ProcessMessagesFor(500);
        file->m_file = ipc::MappedFile::Open(FileName, size, mode, &reason);
        if (file->m_file)
            break;
    }
    if (!file->m_file) {
        if (error)
            *error = QStringLiteral("Error FileOpen(%1) %2").arg(FileName, reason);
        return nullptr;
    }
    file->FSize = int(file->m_file->Size());
    file->FFileView = file->m_file->Data();
    file->FFileWasExists = file->m_file->FileExisted();
    file->FCreated = !file->m_file->FileExisted() || file->m_file->Replaced();
    file->FWasCreated = false;
    file->FHandle = reinterpret_cast<quintptr>(file->m_file.get());
    return file;
}
