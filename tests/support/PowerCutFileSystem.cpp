/*
 * Passes file operations through to the real system for one folder and keeps, beside it, a model
 * of what a power cut would leave there. Each file's data is an Inode with durable bytes and a
 * list of unsynced writes. The folder's names are kept twice: as they are now, and as they were at
 * the last folder sync, with the changes made since. Every recorded operation first calls
 * changing, which counts and runs the test's hook, so a Cut taken there sees the state just before
 * the call. The real call follows, and only a success is recorded; descriptors map to inodes so
 * writes and syncs reach the right model.
 */
#include "tests/support/PowerCutFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace testsupport {

// Every regular, hidden or system file in the folder counts as durable with no unsynced writes;
// one that cannot be read starts empty. The durable names start equal to the current ones.
// Registration through SetCurrent is cleared with null in the destructor.
PowerCutFileSystem::PowerCutFileSystem(const QString& folder, std::uint64_t seed, int sectorSize)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
    , m_random(seed)
    , m_sectorSize(sectorSize)
{
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        auto inode = std::make_shared<Inode>();
        if (file.open(QIODevice::ReadOnly))
            inode->durable = file.readAll().toStdString();
        m_names[name.toStdString()] = inode;
    }
    m_durableNames = m_names;
    shell::FileOperations::SetCurrent(this);
}

PowerCutFileSystem::~PowerCutFileSystem()
{
    shell::FileOperations::SetCurrent(nullptr);
}

std::string PowerCutFileSystem::nameIn(const QByteArray& path) const
{
    // Compares the cleaned absolute parent folder with m_folder, so spellings with .. still match;
    // a file in a subfolder gives empty.
    const QFileInfo info(QFile::decodeName(path));
    if (QDir::cleanPath(info.absolutePath()) != m_folder)
        return {};
    return info.fileName().toStdString();
}

void PowerCutFileSystem::changing()
{
    // Counts before the hook runs, so Changes() seen inside the hook already includes the coming
    // call.
    ++m_changes;
    if (m_beforeChange)
        m_beforeChange();
}

std::map<QString, QByteArray> PowerCutFileSystem::Cut()
{
    // Works on a copy of the durable names, so the model stays as it was and repeated calls draw
    // fresh outcomes. Each folder change since the last folder sync is kept or dropped on a coin
    // toss, in order. A kept rename whose name was never linked finds nothing and does nothing.
    auto names = m_durableNames;
    for (const FolderChange& c : m_folderChanges) {
        if (m_random() % 2 == 0)
            continue; // this change of the folder never reached the disk
        switch (c.kind) {
        case FolderChange::Link:
            names[c.name] = c.inode;
            break;
        case FolderChange::Rename:
            if (auto it = names.find(c.name); it != names.end()) {
                auto inode = it->second;
                names.erase(it);
                names[c.to] = inode;
            }
            break;
        case FolderChange::Unlink:
            names.erase(c.name);
            break;
        }
    }
    // Several names can share one inode. Settling each inode once gives them all the same bytes,
    // as hard links on a disk would have.
    std::map<const Inode*, QByteArray> settled;
    std::map<QString, QByteArray> files;
    for (const auto& [name, inode] : names) {
        auto it = settled.find(inode.get());
        if (it == settled.end()) {
            std::string bytes = inode->durable;
            powercut::Settle(bytes, inode->unsynced, m_sectorSize, m_random);
            it = settled.emplace(inode.get(), QByteArray::fromStdString(bytes)).first;
        }
        files[QString::fromStdString(name)] = it->second;
    }
    return files;
}

std::string PowerCutFileSystem::JudgeReplacement(const std::map<QString, QByteArray>& files, const QString& name,
                                                 const std::optional<QByteArray>& old, const QByteArray& fresh,
                                                 bool returned)
{
    // Missing is acceptable only with no old file and before the replacement returned. The new
    // bytes are always acceptable. After the return nothing else is; before it, the old bytes are
    // too.
    const auto it = files.find(name);
    if (it == files.end())
        return old || returned ? "the file is missing" : std::string();
    if (it->second == fresh)
        return {};
    if (returned)
        return "the replacement returned, yet the file holds " + std::to_string(it->second.size()) + " other bytes";
    if (old && it->second == *old)
        return {};
    return "the file holds " + std::to_string(it->second.size()) + " bytes, neither the old ones ("
        + (old ? std::to_string(old->size()) : std::string("none")) + ") nor the new ones ("
        + std::to_string(fresh.size()) + ")";
}

int PowerCutFileSystem::Open(const QByteArray& path, int flags, mode_t mode)
{
    const std::string name = nameIn(path);
    // Only an O_DIRECTORY open of the watched folder itself becomes a folder descriptor, whose
    // sync commits the names.
    const bool folder = (flags & O_DIRECTORY)
        && QDir::cleanPath(QFileInfo(QFile::decodeName(path)).absoluteFilePath()) == m_folder;
    // Only a new file in the folder counts as a change. The existence test runs before the real
    // open, which would make the file.
    const bool creates = !name.empty() && (flags & O_CREAT) && !QFileInfo::exists(QFile::decodeName(path));
    if (creates)
        changing();
    const int fd = shell::FileOperations::Open(path, flags, mode);
    if (fd < 0)
        return fd;
    if (folder) {
        m_open[fd] = Descriptor{};
    } else if (!name.empty()) {
        // An existing name keeps its inode and the data already written. A new file, or a name the
        // model has not seen, gets a fresh inode and a Link change that lasts only after a folder
        // sync.
        auto& inode = m_names[name];
        if (creates || !inode) {
            inode = std::make_shared<Inode>();
            m_folderChanges.push_back({FolderChange::Link, name, {}, inode});
        }
        // The model's write position starts at 0 and is moved only by Write.
        m_open[fd] = Descriptor{inode, 0};
    }
    return fd;
}

int PowerCutFileSystem::OpenUnnamed(const QByteArray& folder, int flags, mode_t mode)
{
    // An unnamed file made in the watched folder gets an inode with no name until Link gives it
    // one; in any other folder it is not recorded.
    const bool watched = QDir::cleanPath(QFileInfo(QFile::decodeName(folder)).absoluteFilePath()) == m_folder;
    if (watched)
        changing();
    const int fd = shell::FileOperations::OpenUnnamed(folder, flags, mode);
    if (fd >= 0 && watched)
        m_open[fd] = Descriptor{std::make_shared<Inode>(), 0};
    return fd;
}

int PowerCutFileSystem::Link(int fd, const QByteArray& path)
{
    const auto it = m_open.find(fd);
    const std::string name = nameIn(path);
    // Descriptors not recorded, the folder's own descriptor, and paths outside the folder pass
    // straight through without counting as a change.
    if (it == m_open.end() || !it->second.inode || name.empty())
        return shell::FileOperations::Link(fd, path);
    changing();
    const int rc = shell::FileOperations::Link(fd, path);
    if (rc == 0) {
        // The name holds the inode now, but for a cut the link lasts only after a folder sync.
        m_names[name] = it->second.inode;
        m_folderChanges.push_back({FolderChange::Link, name, {}, it->second.inode});
    }
    return rc;
}

ssize_t PowerCutFileSystem::Write(int fd, const char* data, size_t size)
{
    const auto it = m_open.find(fd);
    if (it == m_open.end() || !it->second.inode)
        return shell::FileOperations::Write(fd, data, size);
    changing();
    const ssize_t n = shell::FileOperations::Write(fd, data, size);
    if (n > 0) {
        // Records only the bytes the system accepted, at the model's offset. A short write of 3 of
        // 10 bytes records 3 and moves the offset by 3.
        it->second.inode->unsynced.push_back({false, it->second.offset, std::string(data, std::size_t(n))});
        it->second.offset += n;
    }
    return n;
}

int PowerCutFileSystem::Sync(int fd)
{
    // A file descriptor folds its unsynced writes into its durable bytes, in order. The folder
    // descriptor makes the current names durable and forgets the pending folder changes. Any other
    // descriptor gets the real sync.
    const auto it = m_open.find(fd);
    if (it == m_open.end())
        return shell::FileOperations::Sync(fd);
    changing();
    // Synced in the model only: the test's own disk need not outlive a cut,
    // and a real sync on it would cost a disk's time at every step.
    if (Inode* inode = it->second.inode.get()) {
        for (const powercut::Change& c : inode->unsynced)
            powercut::Apply(inode->durable, c);
        inode->unsynced.clear();
    } else {
        m_durableNames = m_names;
        m_folderChanges.clear();
    }
    return 0;
}

int PowerCutFileSystem::SetMode(int fd, mode_t mode)
{
    // Counts as a change for the hook, though the model records nothing about modes.
    changing();
    return shell::FileOperations::SetMode(fd, mode);
}

int PowerCutFileSystem::Close(int fd)
{
    // Forgetting the descriptor leaves the inode as it is, so its unsynced data still waits for a
    // sync or a cut.
    m_open.erase(fd);
    return shell::FileOperations::Close(fd);
}

int PowerCutFileSystem::Rename(const QByteArray& from, const QByteArray& to)
{
    // Counts before checking whether the paths are in the folder. On success, the inode moves from
    // the old name to the new one and replaces whatever that name held; for a cut, the move lasts
    // only after a folder sync.
    changing();
    const int rc = shell::FileOperations::Rename(from, to);
    const std::string fromName = nameIn(from);
    const std::string toName = nameIn(to);
    if (rc == 0 && !fromName.empty() && !toName.empty()) {
        auto inode = m_names[fromName];
        m_names.erase(fromName);
        m_names[toName] = inode;
        m_folderChanges.push_back({FolderChange::Rename, fromName, toName, {}});
    }
    return rc;
}

int PowerCutFileSystem::Unlink(const QByteArray& path)
{
    // The model erases the name, but the inode stays alive while descriptors or pending folder
    // changes hold it.
    changing();
    const int rc = shell::FileOperations::Unlink(path);
    const std::string name = nameIn(path);
    if (rc == 0 && !name.empty()) {
        m_names.erase(name);
        m_folderChanges.push_back({FolderChange::Unlink, name, {}, {}});
    }
    return rc;
}

} // namespace testsupport
