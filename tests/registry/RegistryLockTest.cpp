// The "REGSYNC" lock between real processes: a holder that outlasts the
// time-out, a double CloseReg, and a holder killed in the middle of an import.
#include "registry/RegistryHandler.h"

#include "diagnostics/Mutex.h"
#include "platform/registry/RegistryStore.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

// Takes "REGSYNC" through a handler, says so and keeps it for args[0] ms.
FOCIMO_CHILD_ROLE(lockholder)
{
    TRegistryHandler handler;
    handler.SetEnableSync(true);
    ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    std::printf("held\n");
    std::fflush(stdout);
    QThread::msleep(args.value(0).toULong());
    handler.CloseReg();
}

// Holds "REGSYNC" with a section of an import written but not committed,
// until killed.
FOCIMO_CHILD_ROLE(midimport)
{
    TRegistryHandler handler;
    handler.SetEnableSync(true);
    ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    ASSERT_TRUE(handler.OpenKey("Import\\Done", true));
    ASSERT_TRUE(handler.WriteInt("first", 1));
    registry::WriteBatch batch(HKEY_CURRENT_USER);
    ASSERT_TRUE(batch.Active());
    ASSERT_TRUE(handler.OpenKey("Import\\Half", true));
    ASSERT_TRUE(handler.WriteInt("second", 2));
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(120);
}

std::unique_ptr<QProcess> startHolder(const QString& role, const QStringList& args = {})
{
    auto child = testsupport::StartChild(role, args);
    EXPECT_TRUE(child->waitForReadyRead(60000));
    EXPECT_EQ(child->readAll(), "held\n");
    return child;
}

TEST(RegistryLockMultiProcessTest, HolderBeyondTheTimeoutDeniesAccess)
{
    {
        TRegistryHandler writer;
        ASSERT_TRUE(writer.OpenReg(HKEY_CURRENT_USER));
        ASSERT_TRUE(writer.OpenKey("Locked", true));
        ASSERT_TRUE(writer.WriteInt("n", 5));
    }
    auto holder = startHolder("lockholder", {"4000"});

    TRegistryHandler handler;
    QStringList errors;
    handler.SetOnError([&](QObject*, const QString& text) { errors.append(text); });
    handler.SetEnableSync(true);
    handler.SetSyncTimeout(300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(handler.OpenReg(HKEY_CURRENT_USER));
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_FALSE(handler.HoldsSync());
    EXPECT_FALSE(handler.OpenKey("Locked", false));
    EXPECT_EQ(handler.ReadInt("n", 9), 9);
    EXPECT_FALSE(handler.WriteInt("n", 6));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("REGSYNC")) << errors.first().toStdString();

    // Once the holder is done, the same root may be opened again.
    handler.SetSyncTimeout(30000);
    ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    EXPECT_TRUE(handler.HoldsSync());
    ASSERT_TRUE(handler.OpenKey("Locked", false));
    EXPECT_EQ(handler.ReadInt("n", 9), 5);
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0);

    // Handlers without the lock ignore it.
    TRegistryHandler unsynced;
    EXPECT_TRUE(unsynced.OpenReg(HKEY_CURRENT_USER));
}

// An import that cannot take the lock in time is refused whole: nothing of
// it is written, and the refusal names the lock once.
TEST(RegistryLockMultiProcessTest, AnImportWithoutTheLockKeepsNothing)
{
    auto holder = startHolder("lockholder", {"3000"});
    TRegistryHandler handler;
    QStringList errors;
    handler.SetOnError([&](QObject*, const QString& text) { errors.append(text); });
    handler.SetEnableSync(true);
    handler.SetSyncTimeout(300);
    const QStringList text{"[HKEY_CURRENT_USER\\First]", "v=dword:1", "[HKEY_CURRENT_USER\\Second]", "w=dword:2"};
    qsizetype next = 0;
    EXPECT_FALSE(handler.ImportLines(
        [&](QString* line, QString*) {
            if (next == text.size())
                return false;
            *line = text[next++];
            return true;
        },
        HKEY_CURRENT_USER, ""));
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("REGSYNC")) << errors[0].toStdString();
    EXPECT_FALSE(registry::Key::Exists(HKEY_CURRENT_USER, "First"));
    EXPECT_FALSE(registry::Key::Exists(HKEY_CURRENT_USER, "Second"));
    EXPECT_FALSE(handler.HoldsSync());
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0);
}

TEST(RegistryLockMultiProcessTest, CloseRegTwiceReleasesOnce)
{
    TRegistryHandler handler;
    handler.SetEnableSync(true);
    ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    handler.CloseReg();
    handler.CloseReg();
    EXPECT_FALSE(handler.HoldsSync());

    // Released once, the count is one: a holder elsewhere keeps everyone out.
    auto holder = startHolder("lockholder", {"3000"});
    TRegistryHandler second;
    second.SetEnableSync(true);
    second.SetSyncTimeout(200);
    EXPECT_FALSE(second.OpenReg(HKEY_CURRENT_USER));
    ASSERT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0);
}

// The lock's file lies beside the named objects, and no object's name,
// however chosen, meets it: neither holds the other out.
TEST(RegistryLockTest, NoNamedObjectMeetsTheLock)
{
    for (const QString& name : {QString("REGSYNC.lock"), QString("REGSYNC"), QString("lock-o-REGSYNC")}) {
        SCOPED_TRACE(name.toStdString());
        TMutex object(name, false);
        ASSERT_NE(object.Handle(), 0u);
        ASSERT_TRUE(object.Get(0));
        TRegistryHandler handler;
        handler.SetEnableSync(true);
        handler.SetSyncTimeout(200);
        EXPECT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
        object.Release();
    }
    TRegistryHandler holder;
    holder.SetEnableSync(true);
    ASSERT_TRUE(holder.OpenReg(HKEY_CURRENT_USER));
    for (const QString& name : {QString("REGSYNC.lock"), QString("REGSYNC")}) {
        TMutex object(name, false);
        EXPECT_NE(object.Handle(), 0u) << name.toStdString();
    }
}

// A process killed while it holds the lock in the middle of an import
// leaves a sound store (what it committed, nothing of the open section) and
// a lock that the others can take, although they had it open all along.
TEST(RegistryLockMultiProcessTest, HolderKilledMidImport)
{
    TRegistryHandler handler; // has the lock open before and after the kill
    auto holder = startHolder("midimport");
    ::kill(pid_t(holder->processId()), SIGKILL);
    ASSERT_TRUE(holder->waitForFinished(10000));

    handler.SetEnableSync(true);
    handler.SetSyncTimeout(2000);
    ASSERT_TRUE(handler.OpenReg(HKEY_CURRENT_USER));
    ASSERT_TRUE(handler.OpenKey("Import\\Done", false));
    EXPECT_EQ(handler.ReadInt("first", 0), 1);
    EXPECT_FALSE(handler.LastReadFailed());
    EXPECT_FALSE(handler.KeyExists("Import\\Half"));
    ASSERT_TRUE(handler.OpenKey("Import\\Again", true));
    EXPECT_TRUE(handler.WriteInt("third", 3));
}

} // namespace
