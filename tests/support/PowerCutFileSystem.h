#pragma once

// File operations (shell::FileOperations) that do their work on the real
// file system (syncs excepted) and keep, beside it, what a power cut would
// leave of one folder: file data lasts once the file is synced, and names made, renamed
// or removed in the folder last once the folder is synced. At a cut, a
// random part of what was not synced is kept, in order: of file data sector
// by sector as PowerCut.h describes, of the folder's changes each one or
// not. Cut() draws one such outcome without changing anything, so a test
// can look at many cuts at every step of one replacement.
//
// Made, it stands in for the real operations until it is destroyed. The
// files the folder holds when it is made count as durable.

#include "platform/shell/FileOperations.h"
#include "tests/support/PowerCut.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class PowerCutFileSystem : public shell::FileOperations {
public:
    PowerCutFileSystem(const QString& folder, std::uint64_t seed, int sectorSize = 512);
    ~PowerCutFileSystem() override;
    PowerCutFileSystem(const PowerCutFileSystem&) = delete;
    PowerCutFileSystem& operator=(const PowerCutFileSystem&) = delete;

    // Runs before every call that changes something (a file made, data
    // written, a sync, a rename, a removal, rights), so that the test can
    // cut the power there: Cut() then shows the state just before the call.
    void BeforeEachChange(std::function<void()> check) { m_beforeChange = std::move(check); }
    int Changes() const { return m_changes; }

    // One outcome of a cut now: the folder's files by name, with what they
    // would hold.
    std::map<QString, QByteArray> Cut();

    // What is wrong with a cut's outcome for a file being replaced: it must
    // hold the old bytes or the new ones, whole, and may be missing only
    // where there was no old file; once the replacement has returned, the
    // new ones. Empty when nothing is.
    static std::string JudgeReplacement(const std::map<QString, QByteArray>& files, const QString& name,
                                        const std::optional<QByteArray>& old, const QByteArray& fresh, bool returned);

    // As the real ones, and recorded.
    int Open(const QByteArray& path, int flags, mode_t mode) override;
    int OpenUnnamed(const QByteArray& folder, int flags, mode_t mode) override;
    int Link(int fd, const QByteArray& path) override;
    ssize_t Write(int fd, const char* data, size_t size) override;
    int Sync(int fd) override;
    int SetMode(int fd, mode_t mode) override;
    int Close(int fd) override;
    int Rename(const QByteArray& from, const QByteArray& to) override;
    int Unlink(const QByteArray& path) override;

private:
    struct Inode {
        std::string durable;
        std::vector<powercut::Change> unsynced;
    };
    struct FolderChange {
        enum Kind {
            Link,
            Rename,
            Unlink
        } kind;
        std::string name;
        std::string to; // Rename
        std::shared_ptr<Inode> inode; // Link
    };
    struct Descriptor {
        std::shared_ptr<Inode> inode; // null for the folder
        std::int64_t offset = 0;
    };

    // The name in the watched folder, or empty for a path elsewhere.
    std::string nameIn(const QByteArray& path) const;
    void changing();

    QString m_folder;
    powercut::Random m_random;
    int m_sectorSize;
    int m_changes = 0;
    std::function<void()> m_beforeChange;
    std::map<std::string, std::shared_ptr<Inode>> m_names; // now
    std::map<std::string, std::shared_ptr<Inode>> m_durableNames; // when the folder was last synced
    std::vector<FolderChange> m_folderChanges; // since then
    std::map<int, Descriptor> m_open;
};

} // namespace testsupport
