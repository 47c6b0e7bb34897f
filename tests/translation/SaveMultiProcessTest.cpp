// Merge-saves of several processes into one language file: none loses the
// rows of another, a save killed midway blocks nobody and leaves nothing
// that outlives the next save in that folder, and nothing but the language
// file itself is ever made beside it.
#include "platform/ipc/Namespace.h"
#include "platform/shell/AtomicFile.h"
#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/SaveLock.h"

#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QString kIdent = QStringLiteral("<P>");
constexpr int SavesPerChild = 40;

TLangRow row(const QString& id, const QString& caption)
{
    TLangRow r;
    r.FormID = QStringLiteral("F");
    r.Class = QStringLiteral("TLabel");
    r.ID = id;
    r.Caption = caption;
    return r;
}

QStringList linesOf(const QString& path)
{
    TLdbText text;
    EXPECT_TRUE(ReadLdbFile(path, text));
    return text.Lines;
}

QStringList temporariesBeside(const QString& path)
{
    QStringList found;
    for (const QString& name : QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden)) {
        if (IsSaveTemporaryOf(path, name))
            found.append(name);
    }
    return found;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The save locks left in the user's object folder.
// The save lock of file, where one is left. Only its own counts: other
// programs of the user (tests running beside this one) save elsewhere at the
// same time, and a killed save's lock of a folder gone since may carry the
// identity that the folder's successor takes.
QStringList saveLocks(const QString& file)
{
    const QString lock = ldb::SaveLock::LockPath(file);
    if (lock.isEmpty())
        return {QStringLiteral("no lock path for %1").arg(file)};
    return QFileInfo::exists(lock) ? QStringList{QFileInfo(lock).fileName()} : QStringList();
}

} // namespace

// Saves one new row per save, each in a save of its own.
FOCIMO_CHILD_ROLE(ldbSaver)
{
    const QString path = args.value(0);
    const QString who = args.value(1);
    for (int i = 0; i < SavesPerChild; ++i) {
        QString error;
        ASSERT_TRUE(SaveEntries(path, {row(QStringLiteral("%1_%2").arg(who).arg(i), who)}, kIdent, &error))
            << error.toStdString();
    }
}

// Saves one row and stops with the temporary file written and the lock held,
// until it is killed.
FOCIMO_CHILD_ROLE(ldbStuckSaver)
{
    SetBeforeReplaceHook([] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    SaveEntries(args.value(0), {row(QStringLiteral("Stuck"), QStringLiteral("never"))}, kIdent);
}

// Saves one row and tells so.
FOCIMO_CHILD_ROLE(ldbOneSave)
{
    QString error;
    ASSERT_TRUE(SaveEntries(args.value(0), {row(QStringLiteral("Waiter"), QStringLiteral("saved"))}, kIdent, &error))
        << error.toStdString();
}

TEST(LdbSaveMultiProcess, ConcurrentSaversLoseNoRows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.ldb"));
    // An existing UTF-16 file: its foreign line and encoding must survive.
    TLdbText start;
    start.Encoding = TLdbEncoding::Utf16LE;
    start.Lines = {QStringLiteral("<OTHER>|F|TLabel|X|keep|||1|")};
    ASSERT_TRUE(WriteLdbFile(path, start));

    // One saver reaches the file through a link to its folder: the lock is
    // the folder's, not the path's.
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(dir.path(), linked));
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& who : names) {
        const QString through = who == u"C" ? linked + QStringLiteral("/shared.ldb") : path;
        children.push_back(testsupport::StartChild(QStringLiteral("ldbSaver"), {through, who}));
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(240000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0);
    }

    TLdbText end;
    ASSERT_TRUE(ReadLdbFile(path, end));
    EXPECT_EQ(end.Encoding, TLdbEncoding::Utf16LE);
    ASSERT_EQ(end.Lines.size(), 1 + names.size() * SavesPerChild);
    EXPECT_EQ(end.Lines.first(), start.Lines.first());
    for (const QString& who : names) {
        for (int i = 0; i < SavesPerChild; ++i)
            EXPECT_TRUE(end.Lines.contains(FormatLine(kIdent, row(QStringLiteral("%1_%2").arg(who).arg(i), who))))
                << who.toStdString() << i;
    }
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"linked", "shared.ldb"})) << "nothing else beside the file";
    EXPECT_EQ(saveLocks(path), QStringList()) << "the last saver removed the lock";
}

TEST(LdbSaveMultiProcess, ASaveKilledMidwayBlocksNobodyAndItsTemporaryGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lang.ldb"));
    ASSERT_TRUE(SaveEntries(path, {row(QStringLiteral("Old"), QStringLiteral("old"))}, kIdent));
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    auto stuck = testsupport::StartChild(QStringLiteral("ldbStuckSaver"), {path});
    ASSERT_TRUE(testsupport::WaitForChildLine(*stuck, "ready", 60000));
    ASSERT_EQ(temporariesBeside(path).size(), 1) << "the stuck save has written its temporary file";

    // Another saver waits for the lock while the stuck one holds it.
    auto waiter = testsupport::StartChild(QStringLiteral("ldbOneSave"), {path});
    EXPECT_FALSE(waiter->waitForFinished(1500)) << "a save went ahead while another held the lock";

    ::kill(pid_t(stuck->processId()), SIGKILL);
    ASSERT_TRUE(stuck->waitForFinished(60000));
    EXPECT_EQ(stuck->exitStatus(), QProcess::CrashExit);

    ASSERT_TRUE(waiter->waitForFinished(60000));
    EXPECT_EQ(waiter->exitCode(), 0);
    const QStringList lines = linesOf(path);
    EXPECT_EQ(lines,
              (QStringList{FormatLine(kIdent, row(QStringLiteral("Old"), QStringLiteral("old"))),
                           FormatLine(kIdent, row(QStringLiteral("Waiter"), QStringLiteral("saved")))}));
    EXPECT_EQ(temporariesBeside(path), QStringList()) << "the next save removes the killed one's temporary";
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"lang.ldb"}) << "no helper file beside the language file";
    EXPECT_EQ(saveLocks(path), QStringList()) << "the killed saver's lock went with the next save";
    EXPECT_FALSE(before.isEmpty());
}

// A save of another file in the folder leaves a living save's temporary
// alone and does not wait for it; once that save is killed, the next save
// of any file there removes what it left.
TEST(LdbSaveMultiProcess, TheNextSaveOfAnyFileInTheFolderRemovesAKilledSavesTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stuckFile = dir.filePath(QStringLiteral("german.ldb"));
    const QString other = dir.filePath(QStringLiteral("english.ldb"));
    auto stuck = testsupport::StartChild(QStringLiteral("ldbStuckSaver"), {stuckFile});
    ASSERT_TRUE(testsupport::WaitForChildLine(*stuck, "ready", 60000));
    ASSERT_EQ(temporariesBeside(stuckFile).size(), 1);

    QString error;
    ASSERT_TRUE(SaveEntries(other, {row(QStringLiteral("A"), QStringLiteral("a"))}, kIdent, &error))
        << error.toStdString();
    EXPECT_EQ(temporariesBeside(stuckFile).size(), 1) << "a living save's temporary was taken away";

    ::kill(pid_t(stuck->processId()), SIGKILL);
    ASSERT_TRUE(stuck->waitForFinished(60000));
    ASSERT_TRUE(SaveEntries(other, {row(QStringLiteral("B"), QStringLiteral("b"))}, kIdent, &error))
        << error.toStdString();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"english.ldb"});
    EXPECT_EQ(linesOf(other).size(), 2);
}

TEST(LdbSaveTest, AFolderInPlaceOfTheFileFailsTheSaveAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lang.ldb"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lang.ldb")));
    QString error;
    EXPECT_FALSE(SaveEntries(path, {row(QStringLiteral("L"), QStringLiteral("x"))}, kIdent, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(temporariesBeside(path), QStringList());
    EXPECT_EQ(CleanUnused(path, kIdent), 0) << "no file to clean is no error";
}

TEST(LdbSaveTest, OnlyTheFilesOwnTemporariesCount)
{
    const QString file = QStringLiteral("/x/lang.ldb");
    EXPECT_TRUE(IsSaveTemporaryOf(file, QStringLiteral("lang.ldb.saving-123-1a2b")));
    for (const char* other :
         {"lang.ldb", "lang.ldb.lock", "lang.ldb.saving-", "lang.ldb.saving-12", "lang.ldb.saving-x-1",
          "lang.ldb.saving-1-", "other.ldb.saving-1-2", "lang.ldb.saving-1-zz"})
        EXPECT_FALSE(IsSaveTemporaryOf(file, QString::fromLatin1(other))) << other;
    EXPECT_TRUE(IsSaveTemporary(QStringLiteral("other.ldb.saving-1-2")));
    for (const char* name : {"other.ldb", ".saving-1-2", "notes.saving-1-zz", "x.saving-"})
        EXPECT_FALSE(IsSaveTemporary(QString::fromLatin1(name))) << name;
}

// A save in a shared folder removes only what a killed save of this user
// left: its regular files with the program's mark. Root leaves nobody's
// files alone, whatever they are called, and a name alone proves nothing.
// A language file that is no file is refused at once, not waited on.
TEST(LdbSaveTest, OnlyThisUsersMarkedLeftoversGoAndWhatIsNoFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString file = dir.filePath(QStringLiteral("lang.ldb"));
    const auto plant = [&](const char* name, bool mark, bool nobodys) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's data");
        f.close();
        if (mark) {
            EXPECT_EQ(::setxattr(QFile::encodeName(path).constData(), shell::TemporaryMark, "1", 1, 0), 0);
        }
        if (nobodys && ::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        return path;
    };
    const QString ownMarked = plant("other.ldb.saving-1-abc", true, false);
    const QString ownUnmarked = plant("other.ldb.saving-2-abc", false, false);
    const QString nobodysMarked = plant("e.ldb.saving-3-abc", true, true);
    QString error;
    ASSERT_TRUE(UpdateLdbFile(
        file,
        [](TLdbText& text) {
            text.Lines << QStringLiteral("<P>|F|TLabel|L|Text|||1|");
            return true;
        },
        false, &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ownMarked));
    EXPECT_TRUE(QFileInfo::exists(ownUnmarked));
    EXPECT_EQ(QFileInfo::exists(nobodysMarked), ::geteuid() == 0);

    const QString fifo = dir.filePath(QStringLiteral("fifo.ldb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TLdbText text;
    EXPECT_FALSE(ReadLdbFile(fifo, text, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot open \"%1\": it is a FIFO (named pipe), not a file").arg(fifo));
    EXPECT_FALSE(ReadLdbFile(QStringLiteral("/dev/zero"), text, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot open \"/dev/zero\": it is a device, not a file"));
}

// A link planted where the old lock file lay (another user can do so in a
// shared folder) is never followed: nothing is made where it points, and
// after the save the folder holds the language file and the link only.
TEST(LdbSaveTest, ALinkPlantedBesideTheFileIsNotFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.ldb"));
    const QString aimedAt = dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(aimedAt, path + QStringLiteral(".lock")));
    QString error;
    ASSERT_TRUE(SaveEntries(path, {row(QStringLiteral("L"), QStringLiteral("x"))}, kIdent, &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(aimedAt)) << "the save made a file where the link points";
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"shared.ldb", "shared.ldb.lock"}));
    EXPECT_EQ(saveLocks(path), QStringList());
}

// When a save fails the message names the file the user chose, never a
// helper file or where a link leads.
TEST(LdbSaveTest, AFailureNamesTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real/target.ldb")));
    const QString link = dir.filePath(QStringLiteral("link.ldb"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real/target.ldb")), link));
    const struct {
        QString chosen;
        const char* why;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/lang.ldb")), "its folder is missing"},
        {dir.filePath(QStringLiteral("real/target.ldb")), "a folder in its place"},
        {link, "a link to a folder"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(SaveEntries(c.chosen, {row(QStringLiteral("L"), QStringLiteral("x"))}, kIdent, &error));
        EXPECT_TRUE(error.contains(u'"' + c.chosen + u'"')) << c.why << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral(".lock"))) << c.why << ": " << error.toStdString();
        if (c.chosen == link) {
            EXPECT_FALSE(error.contains(QStringLiteral("target.ldb"))) << error.toStdString();
        }
    }
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"link.ldb", "real"}));
}

// A link that another user made in a shared folder (sticky, writable by
// all, like /tmp) is not written through, as the kernel would not follow it:
// it could make the user overwrite a file of their own. The user's own
// links there are written through.
TEST(LdbSaveTest, ALinkAnotherUserMadeInASharedFolderIsNotWrittenThrough)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("profile"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine\n");
    }
    const QString planted = shared + QStringLiteral("/german.ldb");
    ASSERT_TRUE(QFile::link(victim, planted));
    if (::lchown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a link to another user takes root, as CI runs";
    QString error;
    EXPECT_FALSE(SaveEntries(planted, {row(QStringLiteral("L"), QStringLiteral("x"))}, kIdent, &error));
    EXPECT_TRUE(error.contains(u'"' + planted + u'"')) << error.toStdString();
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine\n"));
    EXPECT_EQ(entriesOf(shared), QStringList{"german.ldb"});

    const QString target = dir.filePath(QStringLiteral("own.ldb"));
    const QString own = shared + QStringLiteral("/own.ldb");
    ASSERT_TRUE(QFile::link(target, own));
    ASSERT_TRUE(SaveEntries(own, {row(QStringLiteral("L"), QStringLiteral("x"))}, kIdent, &error))
        << error.toStdString();
    EXPECT_EQ(linesOf(target).size(), 1);
    EXPECT_TRUE(QFileInfo(own).isSymLink());
}
