// The named objects between processes: this test program starts copies of
// itself in the child roles below, in the same object namespace.
#include "platform/ipc/Event.h"
#include "platform/ipc/InboxGuard.h"
#include "platform/ipc/Mutex.h"
#include "platform/ipc/Namespace.h"
#include "platform/ipc/Semaphore.h"
#include "platform/ipc/SharedMemory.h"
#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

using ipc::Event;
using ipc::InboxGuard;
using ipc::Mutex;
using ipc::Semaphore;
using ipc::SharedMemory;
using ipc::SharedObject;

namespace {

void killChild(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(20000));
}

// Takes the mutex and holds it until killed.
FOCIMO_CHILD_ROLE(mutexHolder)
{
    auto m = Mutex::Open(args.value(0));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Lock(ipc::Infinite), Mutex::LockResult::Acquired);
    testsupport::SayToParent("holding");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Holds every kind of object, changes each, and waits until killed or told
// to end.
FOCIMO_CHILD_ROLE(objectHolder)
{
    auto m = Mutex::Open("held-mutex");
    auto s = Semaphore::Open("held-semaphore", 0, 5);
    auto e = Event::Open("held-event", true);
    auto memory = SharedMemory::Open("held-memory", 64);
    auto done = Event::Open("held-done", true);
    ASSERT_TRUE(m && s && e && memory && done);
    s->Release();
    e->Set();
    std::memcpy(memory->Data(), "left", 5);
    testsupport::SayToParent("holding");
    ASSERT_TRUE(done->Wait(60000));
}

// Waits for the event, then answers on the semaphore.
FOCIMO_CHILD_ROLE(eventWaiter)
{
    auto e = Event::Open("wake", false);
    auto answer = Semaphore::Open("answer", 0, 1);
    ASSERT_TRUE(e && answer);
    testsupport::SayToParent("waiting");
    ASSERT_TRUE(e->Wait(60000));
    ASSERT_TRUE(answer->Release());
}

// Writes an inbox and is killed at the moment named: "writing" (taken, not
// handed over), "handedOver" (a message for the reader), "waiting" (for a
// reader that has not read the message before).
FOCIMO_CHILD_ROLE(inboxWriter)
{
    auto guard = InboxGuard::Open("killed-writer");
    ASSERT_TRUE(guard);
    const QString moment = args.value(0);
    if (moment == "waiting") {
        testsupport::SayToParent("holding");
        ASSERT_TRUE(guard->Take(ipc::Infinite));
    } else {
        ASSERT_TRUE(guard->Take(ipc::Infinite));
        if (moment == "handedOver") {
            ASSERT_TRUE(guard->HandOver());
        }
        testsupport::SayToParent("holding");
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Holds an object of every kind, named after its argument, until killed.
FOCIMO_CHILD_ROLE(namedHolder)
{
    const QString prefix = args.value(0);
    auto m = Mutex::Open(prefix + "-mutex");
    auto s = Semaphore::Open(prefix + "-semaphore", 0, 5);
    auto e = Event::Open(prefix + "-event", true);
    auto memory = SharedMemory::Open(prefix + "-memory", 64);
    auto guard = InboxGuard::Open(prefix + "-guard");
    ASSERT_TRUE(m && s && e && memory && guard);
    std::memcpy(memory->Data(), prefix.toLatin1().constData(), std::size_t(prefix.size()));
    testsupport::SayToParent("holding");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A program that starts, uses the object folder and ends; it tells its
// process number.
FOCIMO_CHILD_ROLE(firstUse)
{
    ASSERT_FALSE(ipc::ObjectFolder().isEmpty());
    testsupport::SayToParent(QByteArray::number(::getpid()).constData());
}

class MultiProcessIpcTest : public ::testing::Test { };

// A writer killed while it writes leaves the inbox free for the next one
// (its half message is never the reader's); one killed after handing over,
// or while it waits for the reader, leaves the message to the reader.
TEST_F(MultiProcessIpcTest, AnInboxWriterKilledAtAnyMomentNeitherBlocksNorTakesAMessage)
{
    struct Case {
        const char* moment;
        bool messageWaits;
    };
    for (const Case& c : {Case{"writing", false}, Case{"handedOver", true}, Case{"waiting", true}}) {
        SCOPED_TRACE(c.moment);
        auto reader = InboxGuard::Open("killed-writer");
        ASSERT_TRUE(reader);
        std::unique_ptr<InboxGuard> before;
        if (QByteArrayView(c.moment) == "waiting") {
            before = InboxGuard::Open("killed-writer");
            ASSERT_TRUE(before->Take(0) && before->HandOver()); // not yet read
        }
        auto child = testsupport::StartChild("inboxWriter", {c.moment});
        ASSERT_TRUE(testsupport::WaitForChildLine(*child, "holding"));
        QThread::msleep(50); // well inside its wait
        EXPECT_FALSE(reader->IsFree());
        killChild(*child);

        EXPECT_EQ(reader->HandedOver(), c.messageWaits);
        auto next = InboxGuard::Open("killed-writer");
        if (c.messageWaits) {
            EXPECT_FALSE(next->Take(100)); // until the reader has read
            EXPECT_TRUE(reader->Release());
        }
        EXPECT_TRUE(next->Take(1000));
        EXPECT_FALSE(reader->HandedOver());
        next->Release();
    }
}

// Nobody asks for the names of a killed module's objects again: the first
// use of the folder by any program clears them away, with the files of
// creators killed halfway. What living processes hold, and files that are
// no objects, stay.
TEST_F(MultiProcessIpcTest, TheFirstUseOfTheFolderClearsAwayWhatKilledHoldersLeft)
{
    const char* const kinds[] = {"mutex", "semaphore", "event", "memory", "guard"};
    // This process used the folder before the holders die: it clears nothing.
    const QString folder = ipc::ObjectFolder();
    ASSERT_FALSE(folder.isEmpty());
    auto ended = testsupport::StartChild("firstUse");
    ASSERT_TRUE(ended->waitForFinished(20000));
    const QByteArray endedPid = ended->readAllStandardOutput().trimmed();
    ASSERT_FALSE(endedPid.isEmpty());

    std::vector<std::unique_ptr<QProcess>> holders;
    for (const char* prefix : {"dead1", "dead2", "alive"}) {
        holders.push_back(testsupport::StartChild("namedHolder", {prefix}));
        ASSERT_TRUE(testsupport::WaitForChildLine(*holders.back(), "holding"));
    }
    killChild(*holders[0]);
    killChild(*holders[1]);

    const auto place = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString deadBuild = ".new-" + endedPid + "-7";
    const QString liveBuild = QStringLiteral(".new-%1-999999").arg(::getpid());
    const QStringList strangers{"o-REGSYNC.lock", "ldb-save-0-0-00", "o-not-an-object"};
    place(deadBuild, QByteArray(80, 'x'));
    place(liveBuild, QByteArray(80, 'x'));
    for (const QString& name : strangers)
        place(name, name == "o-not-an-object" ? QByteArray(100, 'x') : QByteArray());
    for (const char* kind : kinds)
        ASSERT_TRUE(SharedObject::FileExists(QStringLiteral("dead1-%1").arg(kind))) << kind;

    auto first = testsupport::StartChild("firstUse");
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitCode(), 0);

    for (const char* kind : kinds) {
        EXPECT_FALSE(SharedObject::FileExists(QStringLiteral("dead1-%1").arg(kind))) << kind;
        EXPECT_FALSE(SharedObject::FileExists(QStringLiteral("dead2-%1").arg(kind))) << kind;
        EXPECT_TRUE(SharedObject::FileExists(QStringLiteral("alive-%1").arg(kind))) << kind;
    }
    auto memory = SharedMemory::Open("alive-memory", 0);
    ASSERT_TRUE(memory);
    EXPECT_FALSE(memory->Created());
    EXPECT_STREQ(static_cast<const char*>(memory->Data()), "alive");
    EXPECT_FALSE(QFile::exists(folder + '/' + deadBuild));
    EXPECT_TRUE(QFile::exists(folder + '/' + liveBuild));
    for (const QString& name : strangers)
        EXPECT_TRUE(QFile::exists(folder + '/' + name)) << name.toStdString();

    killChild(*holders[2]);
    for (const QString& name : strangers)
        QFile::remove(folder + '/' + name);
    QFile::remove(folder + '/' + liveBuild);
}

TEST_F(MultiProcessIpcTest, AMutexWhoseHolderWasKilledIsTakenAndReportedAbandoned)
{
    auto m = Mutex::Open("killed-holder");
    ASSERT_TRUE(m);
    auto child = testsupport::StartChild("mutexHolder", {"killed-holder"});
    ASSERT_TRUE(testsupport::WaitForChildLine(*child, "holding"));
    EXPECT_EQ(m->Lock(100), Mutex::LockResult::TimedOut);
    killChild(*child);
    EXPECT_EQ(m->Lock(10000), Mutex::LockResult::Abandoned);
    EXPECT_TRUE(m->Unlock());
    EXPECT_EQ(m->Lock(0), Mutex::LockResult::Acquired);
    EXPECT_TRUE(m->Unlock());
}

TEST_F(MultiProcessIpcTest, AWaiterIsWokenByAnEventSetInAnotherProcess)
{
    auto e = Event::Open("wake", false);
    auto answer = Semaphore::Open("answer", 0, 1);
    ASSERT_TRUE(e && answer);
    auto child = testsupport::StartChild("eventWaiter");
    ASSERT_TRUE(testsupport::WaitForChildLine(*child, "waiting"));
    EXPECT_FALSE(answer->Acquire(200)); // still asleep
    e->Set();
    EXPECT_TRUE(answer->Acquire(20000));
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(child->exitCode(), 0);
}

// A waiter killed in its sleep is still counted as sleeping: wakes then go
// to the system needlessly, and the next waiter is woken all the same.
TEST_F(MultiProcessIpcTest, AWaiterKilledInItsSleepLeavesTheEventWakingTheNext)
{
    auto e = Event::Open("wake", false);
    auto answer = Semaphore::Open("answer", 0, 1);
    ASSERT_TRUE(e && answer);
    auto killed = testsupport::StartChild("eventWaiter");
    ASSERT_TRUE(testsupport::WaitForChildLine(*killed, "waiting"));
    EXPECT_FALSE(answer->Acquire(200)); // asleep by now
    killChild(*killed);
    auto child = testsupport::StartChild("eventWaiter");
    ASSERT_TRUE(testsupport::WaitForChildLine(*child, "waiting"));
    EXPECT_FALSE(answer->Acquire(200));
    e->Set();
    EXPECT_TRUE(answer->Acquire(20000));
    ASSERT_TRUE(child->waitForFinished(20000));
    EXPECT_EQ(child->exitCode(), 0);
}

TEST_F(MultiProcessIpcTest, ObjectsAreSharedWhileHeldAndGoneAfterTheLastHolderEnds)
{
    const char* const names[] = {"held-mutex", "held-semaphore", "held-event", "held-memory"};
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "ended");
        auto child = testsupport::StartChild("objectHolder");
        ASSERT_TRUE(testsupport::WaitForChildLine(*child, "holding"));
        {
            // While the child holds them, this process sees its changes.
            auto s = Semaphore::Open("held-semaphore", 0, 5);
            auto e = Event::Open("held-event", true);
            auto memory = SharedMemory::Open("held-memory", 0);
            ASSERT_TRUE(s && e && memory);
            EXPECT_FALSE(s->Created());
            EXPECT_EQ(s->Count(), 1);
            EXPECT_TRUE(e->IsSet());
            EXPECT_STREQ(static_cast<const char*>(memory->Data()), "left");
        }
        for (const char* name : names)
            EXPECT_TRUE(SharedObject::FileExists(name)) << name;
        if (kill) {
            killChild(*child);
            // The dead holder's files stay until a process asks for a name;
            // then they are cleared away and the object starts afresh.
            for (const char* name : names)
                EXPECT_TRUE(SharedObject::FileExists(name)) << name;
            auto s = Semaphore::Open("held-semaphore", 0, 5);
            auto e = Event::Open("held-event", true);
            ASSERT_TRUE(s && e);
            EXPECT_TRUE(s->Created());
            EXPECT_EQ(s->Count(), 0);
            EXPECT_TRUE(e->Created());
            EXPECT_FALSE(e->IsSet());
            EXPECT_FALSE(SharedMemory::Open("held-memory", 0)); // cleared, and size 0 creates nothing
            EXPECT_FALSE(SharedObject::FileExists("held-memory"));
            auto m = Mutex::Open("held-mutex");
            ASSERT_TRUE(m);
            EXPECT_TRUE(m->Created());
            EXPECT_EQ(m->Lock(0), Mutex::LockResult::Acquired);
            m->Unlock();
        } else {
            auto done = Event::Open("held-done", true);
            ASSERT_TRUE(done);
            done->Set();
            ASSERT_TRUE(child->waitForFinished(20000));
            EXPECT_EQ(child->exitCode(), 0);
            done.reset();
            for (const char* name : names)
                EXPECT_FALSE(SharedObject::FileExists(name)) << name;
        }
    }
    for (const char* name : names)
        EXPECT_FALSE(SharedObject::FileExists(name)) << name;
    // The killed child's last object goes the same way once asked for.
    EXPECT_TRUE(SharedObject::FileExists("held-done"));
    EXPECT_TRUE(Event::Open("held-done", true)->Created());
    EXPECT_FALSE(SharedObject::FileExists("held-done"));
}

} // namespace
