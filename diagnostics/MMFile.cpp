#include "diagnostics/MMFile.h"

#include "utilities/Waiting.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The folder of a file that is written: a real folder (a link could lead
// anywhere), of this user or of root, that nobody else may change, or where,
// as in /tmp, nobody may remove or replace another's file. Otherwise someone
// else could put a file of their choosing in its place.
bool checkFolder(const QString& fileName, QString* reason)
{
    const QString folder = QFileInfo(fileName).path();
    struct stat st { };
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        *reason = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISLNK(st.st_mode))
        *reason = QStringLiteral("%1 is a link, not a folder").arg(folder);
    else if (!S_ISDIR(st.st_mode))
        *reason = QStringLiteral("%1 is not a folder").arg(folder);
    else if (st.st_uid != ::geteuid() && st.st_uid != 0)
        *reason = QStringLiteral("%1 belongs to another user").arg(folder);
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
        *reason = QStringLiteral("%1 may be changed by other users").arg(folder);
    else
        return true;
    return false;
}

} // namespace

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
    if (access == Access::ReadWrite && !checkFolder(FileName, &reason)) {
        if (error)
            *error = QStringLiteral("Error FileOpen(%1) %2").arg(FileName, reason);
        return nullptr;
    }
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
