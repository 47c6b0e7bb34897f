// The store under several processes: this test program starts copies of
// itself in the child roles below, on the parent's store.
#include "platform/registry/RegistryStore.h"
#include "tests/platform_registry/StoreTest.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using registry::Key;
using Access = registry::Key::Access;

namespace {

constexpr int WritesPerChild = 150;
constexpr int BranchValues = 40;

QByteArray payload(int generation, int index)
{
    // Large enough that one branch spans many database pages.
    return QByteArray(2048, char('A' + (generation + index) % 26)) + QByteArray::number(generation);
}

FOCIMO_CHILD_ROLE(writer)
{
    const int id = args.value(0).toInt();
    for (int i = 0; i < WritesPerChild; ++i) {
        // Every writer creates the same keys too, so creation races as well.
        auto key = Key::Open(HKEY_CURRENT_USER, QStringLiteral("Shared\\Common\\Slot%1").arg(i % 5), true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteInteger(QStringLiteral("w%1_%2").arg(id).arg(i), i)) << key->LastError().toStdString();
    }
}

// Rewrites a whole branch in one batch and moves it back and forth, until
// killed.
FOCIMO_CHILD_ROLE(churner)
{
    for (int generation = 1;; ++generation) {
        const bool atA = Key::Exists(HKEY_CURRENT_USER, "Churn\\A");
        const QString here = atA ? "Churn\\A" : "Churn\\B";
        {
            registry::WriteBatch batch(HKEY_CURRENT_USER);
            ASSERT_TRUE(batch.Active());
            auto key = Key::Open(HKEY_CURRENT_USER, here, false, Access::Write);
            ASSERT_TRUE(key);
            for (int j = 0; j < BranchValues; ++j)
                ASSERT_TRUE(key->WriteBinary(QStringLiteral("v%1").arg(j), payload(generation, j)));
            ASSERT_TRUE(key->WriteInteger("generation", generation));
            ASSERT_TRUE(batch.Commit());
        }
        ASSERT_TRUE(Key::MoveKey(HKEY_CURRENT_USER, here, atA ? "Churn\\B" : "Churn\\A"));
        if (generation == 3) {
            std::printf("running\n");
            std::fflush(stdout);
        }
    }
}

// Changes what the parent has just read.
FOCIMO_CHILD_ROLE(update)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Seen", false, Access::Write);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteInteger("value", 2));
    ASSERT_TRUE(key->DeleteValue("gone"));
    ASSERT_TRUE(Key::DeleteKey(HKEY_CURRENT_USER, "Seen\\Old"));
    ASSERT_TRUE(Key::Open(HKEY_CURRENT_USER, "Seen\\New", true));
}

// Holds the write lock of the user's store (an import that takes long)
// until killed.
FOCIMO_CHILD_ROLE(holder)
{
    registry::WriteBatch batch(HKEY_CURRENT_USER);
    ASSERT_TRUE(batch.Active()) << batch.Error().toStdString();
    auto key = Key::Open(HKEY_CURRENT_USER, "Import", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteInteger("pending", 1));
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::sleep(120);
}

// Writes without pause, as a busy module does; every write must succeed.
FOCIMO_CHILD_ROLE(busywriter)
{
    const int id = args.value(0).toInt();
    const int count = args.value(1).toInt();
    auto key = Key::Open(HKEY_CURRENT_USER, QStringLiteral("Busy\\W%1").arg(id), true);
    ASSERT_TRUE(key);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(key->WriteInteger(QStringLiteral("n%1").arg(i % 10), i)) << key->LastError().toStdString();
    ASSERT_TRUE(key->WriteInteger("done", count));
}

// Commits in a burst, writing the log back after each, so that the log
// starts again from its beginning many times over.
FOCIMO_CHILD_ROLE(burst)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Seen", false, Access::Write);
    ASSERT_TRUE(key);
    const int last = args.value(0).toInt();
    for (int i = 2; i <= last; ++i) {
        ASSERT_TRUE(key->WriteInteger("value", i));
        ASSERT_TRUE(registry::Flush(HKEY_CURRENT_USER));
    }
}

// Writes and stays until killed, so that its commits are left in the log.
FOCIMO_CHILD_ROLE(writeandstay)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Logged", true);
    ASSERT_TRUE(key);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(key->WriteInteger(QStringLiteral("v%1").arg(i), i));
    std::printf("written\n");
    std::fflush(stdout);
    QThread::sleep(120);
}

// Keeps the store open and reads "Watched\value" again for every line the
// parent sends, until the parent closes its input.
FOCIMO_CHILD_ROLE(watcher)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Watched", false);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->ReadInteger("value"));
    testsupport::SayToParent("open");
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const auto value = key->ReadInteger("value");
        ASSERT_TRUE(value) << key->LastError().toStdString();
        testsupport::SayToParent(QByteArray("value " + QByteArray::number(*value)).constData());
    }
}

// Reads one value and exits.
FOCIMO_CHILD_ROLE(reader)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Logged", false);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->ReadInteger("v19"), 19);
}

class MultiProcessTest : public StoreTest {
protected:
    static std::unique_ptr<QProcess> start(const QString& role, int id)
    {
        return testsupport::StartChild(role, {QString::number(id)});
    }
    QString integrity()
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(registry::DatabasePath(HKEY_CURRENT_USER).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt* s = nullptr;
        QString result;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return result;
    }
};

TEST_F(MultiProcessTest, ConcurrentWritersLoseNothing)
{
    constexpr int Children = 3;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int id = 0; id < Children; ++id)
        children.push_back(start("writer", id));
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    auto common = Key::Open(HKEY_CURRENT_USER, "Shared\\Common", false);
    ASSERT_TRUE(common);
    EXPECT_EQ(common->SubKeyNames(), QStringList({"Slot0", "Slot1", "Slot2", "Slot3", "Slot4"}));
    int values = 0;
    for (const QString& slot : common->SubKeyNames()) {
        auto key = common->OpenSubKey(slot, false);
        for (const QString& name : key->ValueNames()) {
            EXPECT_EQ(key->ReadInteger(name), name.section(u'_', 1).toInt());
            ++values;
        }
    }
    EXPECT_EQ(values, Children * WritesPerChild);
    EXPECT_EQ(integrity(), "ok");
}

TEST_F(MultiProcessTest, ReadsSeeOtherProcessesWritesAtOnce)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Seen", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteInteger("value", 1));
    ASSERT_TRUE(key->WriteInteger("gone", 1));
    ASSERT_TRUE(key->OpenSubKey("Old", true));
    // Read twice so that the answers are remembered.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(key->ReadInteger("value"), 1);
        EXPECT_TRUE(key->ValueExists("gone"));
        EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, "Seen\\Old"));
        EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Seen\\New"));
    }
    auto child = start("update", 0);
    ASSERT_TRUE(child->waitForFinished(60000));
    ASSERT_EQ(child->exitCode(), 0);
    EXPECT_EQ(key->ReadInteger("value"), 2);
    EXPECT_FALSE(key->ValueExists("gone"));
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Seen\\Old"));
    EXPECT_TRUE(Key::Exists(HKEY_CURRENT_USER, "Seen\\New"));
    EXPECT_EQ(key->SubKeyNames(), QStringList{"New"});
}

TEST_F(MultiProcessTest, ReadsSeeABurstThatRestartsTheLog)
{
    auto key = Key::Open(HKEY_CURRENT_USER, "Seen", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteInteger("value", 1));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(key->ReadInteger("value"), 1);
    for (const int last : {40, 41}) {
        auto child = testsupport::StartChild("burst", {QString::number(last)});
        ASSERT_TRUE(child->waitForFinished(60000));
        ASSERT_EQ(child->exitCode(), 0);
        EXPECT_EQ(key->ReadInteger("value"), last);
    }
}

// A reader starting while another process holds the write lock reads at
// once, and a writer waiting longer than the time-out is told so.
TEST_F(MultiProcessTest, ReadersNeverWaitForAWriter)
{
    ASSERT_TRUE(create("Settings")->WriteString("Language", "danish.ldb"));
    registry::CloseAll();
    auto holder = testsupport::StartChild("holder");
    ASSERT_TRUE(holder->waitForReadyRead(60000));
    ASSERT_EQ(holder->readAll(), "locked\n");

    // A fresh start of this process: the store is opened anew.
    registry::CloseAll();
    const Key::Found found = Key::Find(HKEY_CURRENT_USER, "Settings");
    ASSERT_EQ(found.status, registry::ReadStatus::Found) << found.error.toStdString();
    EXPECT_EQ(found.key->ReadString("Language"), "danish.ldb");
    registry::CloseAll();
    auto writable = Key::Open(HKEY_CURRENT_USER, "Settings", false, Access::Write);
    ASSERT_TRUE(writable) << "opening for writing reads too";
    EXPECT_EQ(writable->ReadString("language"), "danish.ldb");

    EXPECT_FALSE(writable->WriteString("Language", "english.ldb"));
    EXPECT_TRUE(writable->LastError().contains("busy")) << writable->LastError().toStdString();

    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    EXPECT_EQ(writable->ReadString("Language"), "danish.ldb");
    EXPECT_FALSE(Key::Exists(HKEY_CURRENT_USER, "Import")) << "the holder's batch was never committed";
    EXPECT_TRUE(writable->WriteString("Language", "english.ldb")) << writable->LastError().toStdString();
}

TEST_F(MultiProcessTest, EightBusyWritersAllGetTheirTurn)
{
    constexpr int Children = 8;
    constexpr int Writes = 1000;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int id = 0; id < Children; ++id)
        children.push_back(testsupport::StartChild("busywriter", {QString::number(id), QString::number(Writes)}));
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    for (int id = 0; id < Children; ++id) {
        auto key = Key::Open(HKEY_CURRENT_USER, QStringLiteral("Busy\\W%1").arg(id), false);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->ReadInteger("done"), Writes);
    }
    EXPECT_EQ(integrity(), "ok");
}

// A process that only read writes nothing back when it ends, even when it
// is the last one to close the store.
TEST_F(MultiProcessTest, ExitAfterReadingFlushesNothing)
{
    ASSERT_TRUE(create("Logged"));
    registry::CloseAll();
    auto writer = testsupport::StartChild("writeandstay");
    ASSERT_TRUE(writer->waitForReadyRead(60000));
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(10000));

    const QString db = registry::DatabasePath(HKEY_CURRENT_USER);
    auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    const QByteArray before = contents(db);
    const QByteArray logBefore = contents(db + "-wal");
    auto reader = testsupport::StartChild("reader");
    ASSERT_TRUE(reader->waitForFinished(60000));
    ASSERT_EQ(reader->exitCode(), 0);
    EXPECT_TRUE(contents(db) == before) << "the database file was written";
    EXPECT_TRUE(contents(db + "-wal") == logBefore) << "the log was written back or cut";
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, "Logged", false)->ReadInteger("v19"), 19);
}

TEST_F(MultiProcessTest, KilledWriterLeavesTheStoreWhole)
{
    {
        auto key = Key::Open(HKEY_CURRENT_USER, "Churn\\A", true);
        ASSERT_TRUE(key);
        registry::WriteBatch batch(HKEY_CURRENT_USER);
        for (int j = 0; j < BranchValues; ++j)
            ASSERT_TRUE(key->WriteBinary(QStringLiteral("v%1").arg(j), payload(0, j)));
        ASSERT_TRUE(key->WriteInteger("generation", 0));
        ASSERT_TRUE(batch.Commit());
    }
    registry::CloseAll();

    for (int round = 0; round < 3; ++round) {
        auto child = start("churner", round);
        ASSERT_TRUE(child->waitForReadyRead(60000));
        QThread::msleep(50 + 70 * round);
        child->kill(); // SIGKILL, most likely inside a transaction
        ASSERT_TRUE(child->waitForFinished(10000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit);

        registry::CloseAll();
        EXPECT_EQ(integrity(), "ok");
        const bool atA = Key::Exists(HKEY_CURRENT_USER, "Churn\\A");
        const bool atB = Key::Exists(HKEY_CURRENT_USER, "Churn\\B");
        ASSERT_NE(atA, atB) << "the branch must be in exactly one place";
        auto key = Key::Open(HKEY_CURRENT_USER, atA ? "Churn\\A" : "Churn\\B", false);
        const auto generation = key->ReadInteger("generation");
        ASSERT_TRUE(generation);
        EXPECT_GE(*generation, 3);
        ASSERT_EQ(key->ValueNames().size(), BranchValues + 1);
        for (int j = 0; j < BranchValues; ++j)
            ASSERT_EQ(key->ReadBinary(QStringLiteral("v%1").arg(j)), payload(*generation, j)) << "value " << j;
    }
    // Nothing is left locked: this process writes at once.
    auto after = Key::Open(HKEY_CURRENT_USER, "Churn", false, Access::Write);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->WriteInteger("after", 1));
}

// The last process to close a store empties its shared index (the -shm
// file), so that the next start need not cut it down; while any process
// has the store open, the index stays as it is.
class MultiProcessSharedIndexTest : public MultiProcessTest {
protected:
    static qint64 indexSize() { return QFileInfo(registry::DatabasePath(HKEY_CURRENT_USER) + "-shm").size(); }
    static std::optional<std::int32_t> value()
    {
        auto key = Key::Open(HKEY_CURRENT_USER, "Watched", false);
        return key ? key->ReadInteger("value") : std::nullopt;
    }
    static bool ask(QProcess& child, int expected)
    {
        child.write("read\n");
        return testsupport::WaitForChildLine(child, "value " + QByteArray::number(expected));
    }
};

TEST_F(MultiProcessSharedIndexTest, OnlyTheLastToCloseEmptiesIt)
{
    ASSERT_TRUE(create("Watched")->WriteInteger("value", 1));
    auto watcher = testsupport::StartChild("watcher");
    ASSERT_TRUE(testsupport::WaitForChildLine(*watcher, "open"));

    // Not the last: the watcher still reads through the index.
    registry::CloseAll();
    EXPECT_GT(indexSize(), 0);
    ASSERT_TRUE(create("Watched")->WriteInteger("value", 2));
    registry::CloseAll();
    EXPECT_GT(indexSize(), 0);
    ASSERT_TRUE(ask(*watcher, 2)) << "the watcher lost the store";

    // The watcher leaves last and empties it; the store reads on.
    watcher->closeWriteChannel();
    ASSERT_TRUE(watcher->waitForFinished(30000));
    ASSERT_EQ(watcher->exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(watcher->exitCode(), 0);
    EXPECT_EQ(indexSize(), 0);
    EXPECT_EQ(value(), 2);
    registry::CloseAll();
    EXPECT_EQ(indexSize(), 0);
    EXPECT_EQ(integrity(), "ok");
}

// A process killed with the store open never empties anything; the one
// that closes after it is the last and does.
TEST_F(MultiProcessSharedIndexTest, KilledHolderLeavesItToTheNext)
{
    ASSERT_TRUE(create("Watched")->WriteInteger("value", 1));
    registry::CloseAll();
    auto watcher = testsupport::StartChild("watcher");
    ASSERT_TRUE(testsupport::WaitForChildLine(*watcher, "open"));
    ASSERT_EQ(value(), 1);
    watcher->kill();
    ASSERT_TRUE(watcher->waitForFinished(10000));
    EXPECT_GT(indexSize(), 0);
    ASSERT_TRUE(create("Watched")->WriteInteger("value", 3));
    registry::CloseAll();
    EXPECT_EQ(indexSize(), 0);
    EXPECT_EQ(value(), 3);
}

// Two connections of this process to one store (a key kept across
// CloseAll): closing the first must neither empty the index under the
// second nor give up the second's locks, which would let the next process
// to open the store rebuild the index under it.
TEST_F(MultiProcessSharedIndexTest, ASecondConnectionOfThisProcessKeepsIt)
{
    auto first = create("Watched");
    ASSERT_TRUE(first->WriteInteger("value", 1));
    registry::CloseAll();
    auto second = Key::Open(HKEY_CURRENT_USER, "Watched", false);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->ReadInteger("value"), 1);
    first.reset();
    EXPECT_GT(indexSize(), 0);

    auto watcher = testsupport::StartChild("watcher");
    ASSERT_TRUE(testsupport::WaitForChildLine(*watcher, "open"));
    watcher->closeWriteChannel();
    ASSERT_TRUE(watcher->waitForFinished(30000));
    ASSERT_EQ(watcher->exitCode(), 0);
    EXPECT_GT(indexSize(), 0) << "the index was emptied while this process had the store open";
    EXPECT_EQ(second->ReadInteger("value"), 1);
    second.reset();
    registry::CloseAll();
    EXPECT_EQ(indexSize(), 0);
}

} // namespace
