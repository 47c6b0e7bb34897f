// The system's kernel-object wrappers over the named objects: what they
// report about creation, sizes and failures.
#include "diagnostics/Event.h"
#include "diagnostics/MMFile.h"
#include "diagnostics/Mutex.h"
#include "diagnostics/Semaphore.h"
#include "diagnostics/SharedMem.h"
#include "platform/ipc/SharedObject.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(WrappersTest, WasCreatedTellsThatAnExistingObjectWasOpened)
{
    // By this test WasCreated is true only for the handle that found the named event already
    // there, so the creator reports false and the opener reports true.
    auto firstEvent = TEvent::Create("w-event", true);
    auto secondEvent = TEvent::Create("w-event", false);
    ASSERT_TRUE(firstEvent && secondEvent);
    EXPECT_FALSE(firstEvent->WasCreated());
    EXPECT_TRUE(secondEvent->WasCreated());
    EXPECT_NE(firstEvent->Handle(), 0u);
    // Both handles name one kernel object, so a Signal through the first is seen by a Wait(0) poll
    // through the second.
    firstEvent->Signal();
    EXPECT_TRUE(secondEvent->Wait(0));
    EXPECT_TRUE(secondEvent->Wait(0)); // the first made it manual
    // A Reset through the second handle makes the first handle's 10 ms Wait time out, which shows
    // that both handles share one state.
    EXPECT_TRUE(secondEvent->Reset());
    EXPECT_FALSE(firstEvent->Wait(10));

    TMutex firstMutex("w-mutex", false);
    TMutex secondMutex("w-mutex", false);
    EXPECT_FALSE(firstMutex.WasCreated());
    EXPECT_TRUE(secondMutex.WasCreated());

    // The semaphore reports creation twice over: SemaphoreCreated is true for the creator and
    // WasCreated for the opener, and CreatedName gives the name the opener used.
    auto firstSemaphore = TSemaphore::Create("w-semaphore", 3, true);
    auto secondSemaphore = TSemaphore::Create("w-semaphore", 3, false);
    ASSERT_TRUE(firstSemaphore && secondSemaphore);
    EXPECT_TRUE(firstSemaphore->SemaphoreCreated());
    EXPECT_FALSE(firstSemaphore->WasCreated());
    EXPECT_FALSE(secondSemaphore->SemaphoreCreated());
    EXPECT_TRUE(secondSemaphore->WasCreated());
    EXPECT_EQ(secondSemaphore->CreatedName(), "w-semaphore");
}

TEST(WrappersTest, AGlobalMutexIsFoundUnderEitherName)
{
    // Creating with true registers the mutex only under the "Global\\" prefixed name, and opening
    // it by that prefixed name reaches the same object.
    TMutex created("w-global", true);
    ASSERT_NE(created.Handle(), 0u);
    EXPECT_TRUE(ipc::SharedObject::FileExists("Global\\w-global"));
    EXPECT_FALSE(ipc::SharedObject::FileExists("w-global"));
    TMutex opened("Global\\w-global", false);
    EXPECT_TRUE(opened.WasCreated());
    ASSERT_TRUE(created.Get(0));
    bool taken = true;
    // A zero-timeout Get from another thread fails while the creator holds the mutex, so both
    // wrappers share one mutex.
    std::thread([&] { taken = opened.Get(0); }).join();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(created.Release());
}

TEST(WrappersTest, AMutexReportsAnAbandonedOwnerAndRefusesReleaseByOthers)
{
    TMutex mutex("w-abandoned", false);
    // The thread ends holding the mutex without releasing it, so the next Get succeeds and reports
    // the owner as abandoned.
    std::thread([&] { ASSERT_TRUE(mutex.Get(0)); }).join();
    EXPECT_TRUE(mutex.Get(1000));
    EXPECT_TRUE(mutex.Abandoned());
    EXPECT_TRUE(mutex.Release());
    // The Release after Signal succeeds and the one after it is refused, so Signal leaves the
    // mutex held again and clears Abandoned.
    EXPECT_TRUE(mutex.Signal());
    EXPECT_FALSE(mutex.Abandoned());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release()); // not held: refused, and said so on the debugger output
}

TEST(WrappersTest, ASemaphoreStopsAtItsMaximum)
{
    auto semaphore = TSemaphore::Create("w-max", 2, true);
    ASSERT_TRUE(semaphore);
    // One Release is taken and the next refused, so the count starts one below the maximum of 2.
    // Two Gets then empty it, and a third Get waits out its 20 ms.
    EXPECT_TRUE(semaphore->Release());
    EXPECT_FALSE(semaphore->Release());
    EXPECT_TRUE(semaphore->Get(0));
    EXPECT_TRUE(semaphore->Get(0));
    EXPECT_FALSE(semaphore->Get(20));
    EXPECT_FALSE(TSemaphore::Create("w-none", 0, false)); // no semaphore to be had
}

TEST(WrappersTest, SharedMemoryHasTheAskedSizeAnd1024BytesMore)
{
    // A size of 0 only opens an existing block. With no block under the name, Error is set and
    // Buffer stays null.
    TSharedMem missing("w-memory", 0);
    EXPECT_TRUE(missing.Error());
    EXPECT_EQ(missing.Buffer(), nullptr);

    TSharedMem created("w-memory", 100);
    ASSERT_NE(created.Buffer(), nullptr);
    EXPECT_TRUE(created.Created());
    EXPECT_FALSE(created.WasCreated());
    // Asking for 100 bytes gives 100 + 1024 = 1124.
    EXPECT_EQ(created.Size(), 1124);
    // Four bytes copy the terminator as well, so the opener can compare the block as a C string.
    std::memcpy(created.Buffer(), "abc", 4);

    TSharedMem opened("w-memory", 0);
    ASSERT_NE(opened.Buffer(), nullptr);
    EXPECT_FALSE(opened.Error());
    EXPECT_FALSE(opened.Created());
    EXPECT_EQ(opened.Size(), 1124);
    EXPECT_STREQ(static_cast<const char*>(opened.Buffer()), "abc");
    // Clear through one view zeroes memory that the other view sees.
    opened.Clear();
    EXPECT_EQ(static_cast<const char*>(created.Buffer())[0], 0);

    // Asking for more than the existing 1124 bytes yields no buffer, yet Error stays unset.
    TSharedMem larger("w-memory", 5000);
    EXPECT_EQ(larger.Buffer(), nullptr);
    EXPECT_FALSE(larger.Error());
}

TEST(WrappersTest, AMappedFileThatCannotBeOpenedSaysWhy)
{
    QTemporaryDir dir;
    // A directory in place of the log file makes the file open fail.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/busy.log"));
    QString error;
    EXPECT_FALSE(TMMFile::Create("W_BUFFER", dir.path() + "/busy.log", 4096, 2, &error));
    EXPECT_TRUE(error.startsWith("Error FileOpen(" + dir.path() + "/busy.log) ")) << error.toStdString();

    auto file = TMMFile::Create("W_BUFFER", dir.path() + "/ok.log", 4096, 1, &error);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->FileWasExists());
    EXPECT_TRUE(file->Created());
    EXPECT_EQ(file->Size(), 4096);
    EXPECT_EQ(file->Name(), "W_BUFFER");
    // A second Create on the same path finds the file, so FileWasExists is true and Created is
    // false.
    auto again = TMMFile::Create("W_BUFFER", dir.path() + "/ok.log", 4096, 1, &error);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->FileWasExists());
    EXPECT_FALSE(again->Created());
}

} // namespace
