// Replacing a file: what a replacement keeps of the old file (rights,
// links), what it refuses, how it treats a killed one's leftover, and that a
// power cut at any step leaves the old file or the new one, whole.
#include "platform/shell/AtomicFile.h"

#include "platform/shell/FileOperations.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PowerCut.h"
#include "tests/support/PowerCutFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using shell::AtomicFile;
using testsupport::powercut::Random;

// Replacements with a power cut looked at before every step and after the
// last, this many outcomes each.
constexpr int DefaultReplacements = 3000;
constexpr int OutcomesPerStep = 8;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList leftovers(const QString& folder, const QString& file)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (AtomicFile::IsTemporaryOf(file, name))
            found << name;
    return found;
}

mode_t modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray randomBytes(Random& random, std::uint64_t upTo)
{
    QByteArray bytes(qsizetype(random() % (upTo + 1)), '\0');
    for (char& c : bytes)
        c = char('a' + random() % 26);
    return bytes;
}

// What a cut left in the folder: the target as PowerCutFileSystem judges a
// replacement, and no other file but temporaries of the replacement.
std::string judge(const std::map<QString, QByteArray>& files, const std::optional<QByteArray>& old,
                  const QByteArray& fresh, bool returned)
{
    for (const auto& [name, bytes] : files) {
        if (name != QLatin1String("target") && !AtomicFile::IsTemporaryOf("target", name))
            return "a stray file " + name.toStdString();
    }
    return testsupport::PowerCutFileSystem::JudgeReplacement(files, "target", old, fresh, returned);
}

TEST(AtomicFileTest, PowerCutAtAnyStepLeavesTheOldFileOrTheNewOneWhole)
{
    const std::uint64_t seed = testsupport::powercut::SeedFromEnvironment();
    const std::int64_t replacements = testsupport::powercut::CutsFromEnvironment(DefaultReplacements);
    Random random(seed);
    const std::unique_ptr<QTemporaryDir> tempFolder = testsupport::powercut::ScratchFolder();
    const QTemporaryDir& dir = *tempFolder;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString target = folder + "/target";
    QElapsedTimer timer;
    timer.start();
    std::int64_t cuts = 0;
    for (std::int64_t n = 0; n < replacements; ++n) {
        QFile::remove(target);
        std::optional<QByteArray> old;
        if (random() % 4 != 0) {
            old = randomBytes(random, 5000);
            writeFile(target, *old);
        }
        const QByteArray fresh = randomBytes(random, 9000);
        std::string failure;
        {
            testsupport::PowerCutFileSystem fs(folder, random(), random() % 2 == 0 ? 512 : 4096);
            const auto look = [&](bool returned) {
                for (int i = 0; i < OutcomesPerStep && failure.empty(); ++i, ++cuts) {
                    failure = judge(fs.Cut(), old, fresh, returned);
                    if (!failure.empty())
                        failure += " after a cut at step " + std::to_string(fs.Changes() + !returned)
                            + (returned ? " (after the replacement returned)" : "");
                }
            };
            fs.BeforeEachChange([&] { look(false); });
            QString error;
            ASSERT_TRUE(shell::ReplaceFile(target, fresh, &error)) << error.toStdString();
            look(true);
        }
        ASSERT_EQ(failure, std::string())
            << "replacement " << n + 1 << ", seed " << seed << " (replay: FOCIMO_CRASH_SEED=" << seed
            << " FOCIMO_CRASH_CUTS=" << n + 1 << ")";
        ASSERT_EQ(readAll(target), fresh);
        ASSERT_TRUE(leftovers(folder, target).isEmpty());
    }
    std::printf("%lld replacements, %lld power cuts in %.1f s (seed %llu)\n", static_cast<long long>(replacements),
                static_cast<long long>(cuts), double(timer.elapsed()) / 1000, static_cast<unsigned long long>(seed));
}

TEST(AtomicFileTest, ReplacementKeepsRightsAndLinks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.txt");
    writeFile(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_EQ(::symlink("settings.txt", QFile::encodeName(dir.filePath("link.txt")).constData()), 0);
    ASSERT_EQ(::symlink("link.txt", QFile::encodeName(dir.filePath("chain.txt")).constData()), 0);

    QString error;
    ASSERT_TRUE(shell::ReplaceFile(dir.filePath("chain.txt"), "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("chain.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);

    // A new file gets what the umask leaves of 0666.
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(shell::ReplaceFile(dir.filePath("fresh.txt"), "x", &error)) << error.toStdString();
    ::umask(mask);
    EXPECT_EQ(modeOf(dir.filePath("fresh.txt")), 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "no temporaries are left";
}

TEST(AtomicFileTest, WhatCannotBeReplacedStaysAsItIs)
{
    QTemporaryDir dir;
    struct Case {
        QString path;
        QString reason;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(dir.filePath("loop"), dir.filePath("loop")));
    const Case cases[] = {
        {dir.filePath("folder"), "Is a directory"},
        {dir.filePath("missing/file.txt"), "No such file or directory"},
        {dir.filePath("folder") + "/", "Is a directory"},
        {dir.filePath("loop"), "it is a symbolic-link loop"},
        {dir.filePath("loop") + "/file.txt", "it is a symbolic-link loop"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(shell::ReplaceFile(c.path, "bytes", &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.reason) << c.path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_TRUE(QDir(dir.filePath("folder")).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("loop")).isSymLink());

    // A link another user planted in a shared folder such as /tmp is not
    // followed: it could point at a file of this user's.
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    writeFile(dir.filePath("mine.txt"), "mine");
    const QByteArray link = QFile::encodeName(shared + "/planted.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("mine.txt")).constData(), link.constData()), 0);
    if (::lchown(link.constData(), ::geteuid() + 4242, ::getegid()) != 0)
        GTEST_SKIP() << "only root can make a link of another user here";
    QString error;
    EXPECT_FALSE(shell::ReplaceFile(QFile::decodeName(link), "theirs", &error));
    EXPECT_EQ(error, "it is a link that another user made in a shared folder");
    EXPECT_EQ(readAll(dir.filePath("mine.txt")), "mine");
}

// Replaces args[0] with args[1] and, synced but not yet renamed, says so and
// waits to be killed.
FOCIMO_CHILD_ROLE(replacer)
{
    AtomicFile file(args.value(0));
    file.SetBeforeRename([] {
        testsupport::SayToParent("synced");
        QThread::sleep(60);
    });
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(args.value(1).toUtf8()));
    file.Commit();
}

// A replacement killed between writing and renaming leaves the file as it
// was; its temporary is kept while it lives (another replacement meanwhile
// leaves it alone) and removed by the next replacement once it is dead.
TEST(AtomicFileMultiProcess, KilledReplacementLeavesTheFileAndItsLeftoverGoesNext)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("plan.json");
    writeFile(target, "old");
    auto child = testsupport::StartChild("replacer", {target, "killed"});
    ASSERT_TRUE(testsupport::WaitForChildLine(*child, "synced"));
    ASSERT_EQ(leftovers(dir.path(), target).size(), 1);

    QString error;
    ASSERT_TRUE(shell::ReplaceFile(target, "beside", &error)) << error.toStdString();
    EXPECT_EQ(leftovers(dir.path(), target).size(), 1) << "a running replacement's temporary stays";

    ::kill(pid_t(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(readAll(target), "beside");
    ASSERT_EQ(leftovers(dir.path(), target).size(), 1);

    ASSERT_TRUE(shell::ReplaceFile(target, "next", &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "next");
    EXPECT_TRUE(leftovers(dir.path(), target).isEmpty());
}

// The user nobody, whose files root replaces in shared folders.
constexpr uid_t Nobody = 65534;

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    bool operator==(const Owner&) const = default;
};

Owner ownerOf(const QString& path)
{
    struct stat st { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_uid, st.st_gid};
}

bool marked(const QString& path)
{
    char mark = 0;
    return ::getxattr(QFile::encodeName(path).constData(), shell::TemporaryMark, &mark, 1) == 1;
}

// Saving over another user's file in a shared folder keeps its owner,
// group and rights: it does not become the saver's, which its owner could
// then neither write nor delete. Only root may give a file away.
TEST(AtomicFileTest, ReplacingAnotherUsersFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may save over another user's file and keep its owner";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString target = dir.filePath("e.focimo-plan.json");
    writeFile(target, "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    QString error;
    ASSERT_TRUE(shell::ReplaceFile(target, "root's change", &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "root's change");
    EXPECT_EQ(ownerOf(target), (Owner{Nobody, Nobody}));
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_FALSE(marked(target)) << "the saved file carries no temporary's mark";

    // A file of root's own stays root's.
    const QString own = dir.filePath("own.json");
    writeFile(own, "mine");
    ASSERT_TRUE(shell::ReplaceFile(own, "still mine", &error)) << error.toStdString();
    EXPECT_EQ(ownerOf(own), (Owner{0, ownerOf(dir.path()).gid}));
}

// A leftover is removed because it is one, never because of its name: it
// must be a regular file of the user who saves, carry the program's mark
// and have a free lock. Root saving in a shared folder leaves nobody's
// files alone, whatever they are called.
TEST(AtomicFileTest, OnlyThisUsersMarkedLeftoversAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString target = dir.filePath("e.focimo-plan.json");
    writeFile(target, "old");
    const auto plant = [&](const char* tail, bool mark) {
        const QString path = target + QString::fromLatin1(tail);
        writeFile(path, "someone's data");
        if (mark) {
            EXPECT_EQ(::setxattr(QFile::encodeName(path).constData(), shell::TemporaryMark, "1", 1, 0), 0);
        }
        return path;
    };
    const QString ownMarked = plant(".saving-1-abc", true);
    const QString ownUnmarked = plant(".saving-2-abc", false);
    const QString othersMarked = plant(".saving-3-abc", true);
    const QString othersUnmarked = plant(".saving-4-abc", false);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(othersMarked).constData(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(QFile::encodeName(othersUnmarked).constData(), Nobody, Nobody), 0);
    }
    const QString fifo = target + QStringLiteral(".saving-5-abc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QString error;
    ASSERT_TRUE(shell::ReplaceFile(target, "new", &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_FALSE(QFileInfo::exists(ownMarked)) << "a killed save's leftover goes";
    EXPECT_TRUE(QFileInfo::exists(ownUnmarked)) << "a name alone proves nothing";
    EXPECT_TRUE(QFileInfo::exists(fifo));
    if (root) {
        EXPECT_EQ(readAll(othersMarked), "someone's data") << "another user's file stays, mark or not";
        EXPECT_EQ(readAll(othersUnmarked), "someone's data");
    }
    EXPECT_EQ(leftovers(dir.path(), target).size(), root ? 3 : 2) << "the FIFO is no file, and not counted";
}

// A replacement can be killed the moment after its temporary gets a name;
// the leftover must be known for one then already. So the temporary is
// marked and locked before it has a name: at every name that appears in
// the folder, the watcher below finds both.
class NamingWatcher : public shell::FileOperations {
public:
    int Open(const QByteArray& path, int flags, mode_t mode) override
    {
        const int fd = shell::FileOperations::Open(path, flags, mode);
        if (fd >= 0 && (flags & O_CREAT))
            look(path);
        return fd;
    }
    int Link(int fd, const QByteArray& path) override
    {
        const int rc = shell::FileOperations::Link(fd, path);
        if (rc == 0)
            look(path);
        return rc;
    }
    QStringList unmarked;
    QStringList unlocked;
    int named = 0;

private:
    void look(const QByteArray& path)
    {
        ++named;
        const QString name = QFile::decodeName(path);
        if (!marked(name))
            unmarked << name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlocked << name;
        if (fd >= 0)
            ::close(fd);
    }
};

TEST(AtomicFileTest, ATemporaryIsMarkedAndLockedBeforeItHasAName)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("plan.json");
    writeFile(target, "old");
    NamingWatcher watcher;
    shell::FileOperations::SetCurrent(&watcher);
    QString error;
    const bool replaced = shell::ReplaceFile(target, "new", &error);
    shell::FileOperations::SetCurrent(nullptr);
    ASSERT_TRUE(replaced) << error.toStdString();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(watcher.named, 1);
    EXPECT_EQ(watcher.unmarked.join(u' ').toStdString(), "") << "named before it was marked";
    EXPECT_EQ(watcher.unlocked.join(u' ').toStdString(), "") << "named before it was locked";
}

} // namespace
