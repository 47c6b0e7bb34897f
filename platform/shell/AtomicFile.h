#pragma once

// Replacing a file so that, whatever happens meanwhile (the program killed,
// the disk full, the power cut), the file is afterwards the old one or the
// new one, whole, and never missing; and once the replacement has said yes,
// the new one. The new contents go to a temporary file beside the target,
// which is synced, renamed over the target, and then the folder is synced:
// without the first sync a cut can leave the renamed file empty or torn, and
// without the second it can bring the old file back after success was
// reported. Every file the program replaces for its user goes this way.
//
// The temporary is "<file>.saving-<pid>-<hex>" and carries an flock while
// its replacement lives, so that a later one can tell the leftover of a
// killed replacement (free lock) from one that is running. A name proves
// nothing, though: in a shared folder anyone can make a file called so. A
// leftover is removed only when it is a regular file of the user who saves
// and carries the extended attribute TemporaryMark, which Open sets before
// the temporary has a name (O_TMPFILE, then a link) and Commit takes off
// after the rename (a file system without extended attributes keeps its
// leftovers, as does one without O_TMPFILE a replacement killed between
// making the temporary and marking it). The new file keeps the owner and group of
// the one it replaces where the user may give them (root may: saving over
// another user's plan in a shared folder must not make it root's). The
// calls go through FileOperations, which the tests replace.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace shell {

// The extended attribute that marks a temporary as this program's.
inline constexpr const char* TemporaryMark = "user.focimo.saving";

class AtomicFile {
public:
    // target: the file to replace, a link already resolved.
    explicit AtomicFile(const QString& target);
    // Removes the temporary unless Commit renamed it.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes and locks the temporary. It takes the target's rights when the
    // target is a file; a new one gets 0666 less the umask.
    bool Open();
    bool Write(QByteArrayView bytes);
    // Gives the temporary the replaced file's owner and group, syncs it,
    // renames it over the target, takes off its mark and syncs the folder.
    // False when any of it failed: before the rename the target is as it
    // was; a failed folder sync is reported too, since the new file may then
    // not outlive a power cut.
    bool Commit();

    // Runs between syncing the temporary and renaming it; for tests that
    // stop or kill a replacement at that moment.
    void SetBeforeRename(std::function<void()> hook) { m_beforeRename = std::move(hook); }

    // The system's reason for the last failure, and its errno.
    QString ErrorString() const;
    int ErrorCode() const { return m_errno; }

    // Whether a name in the target's folder is one of its temporaries.
    static bool IsTemporaryOf(const QString& fileName, const QString& entryName);
    // Whether a name is a temporary of any file.
    static bool IsTemporary(const QString& entryName);
    // Removes the temporaries of fileName whose replacement was killed: the
    // regular files of this user with a free lock and the mark.
    static void RemoveAbandoned(const QString& fileName);
    // Removes the temporary at path if it is such a leftover (whatever file
    // it was for); true when it did.
    static bool RemoveIfAbandoned(const QByteArray& path);

private:
    QByteArray temporaryName() const;
    int openMarkedFirst();
    int openByName();
    bool fail(int code);
    void discard();

    QString m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_renamed = false;
    int m_errno = 0;
    // The replaced file's owner, group and rights, when there was one.
    bool m_replacing = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0;
    std::function<void()> m_beforeRename;
};

// The whole replacement, as the tools and the program's own files need it:
// a link is written through (unless another user made it in a shared folder
// such as /tmp), the target's rights are kept, a target this user may not
// write or that is no file is refused, and leftovers of killed replacements
// of the same file are removed first. False with the system's reason in
// *error; the caller names the file.
bool ReplaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// ReplaceFile's first half, for a caller that writes the new contents in
// pieces through an AtomicFile of *target: the file a link stands for, the
// refusals and the removal of leftovers.
bool PrepareReplacement(const QString& path, QString& target, QString* error = nullptr);

} // namespace shell
