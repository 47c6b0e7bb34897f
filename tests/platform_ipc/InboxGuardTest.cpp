// The inbox guard within one process: what a writer and a reader see of it.
// Writers that die are tried in MultiProcessIpcTest.
#include "platform/ipc/InboxGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using ipc::InboxGuard;

namespace {

// Takes the guard on a thread of its own, as a second writer would.
bool takenElsewhere(InboxGuard& guard, std::uint32_t timeoutMs)
{
    bool taken = false;
    std::thread([&] {
        taken = guard.Take(timeoutMs);
        if (taken)
            guard.Release();
    }).join();
    return taken;
}

TEST(InboxGuardTest, AMessageIsTheReadersFromTheHandOverUntilItIsFreed)
{
    auto writer = InboxGuard::Open("inbox");
    auto reader = InboxGuard::Open("inbox");
    auto other = InboxGuard::Open("inbox");
    ASSERT_TRUE(writer && reader && other);
    EXPECT_TRUE(writer->Created());
    EXPECT_FALSE(reader->Created());
    EXPECT_TRUE(reader->IsFree());
    EXPECT_FALSE(writer->HandOver()); // nothing taken
    EXPECT_FALSE(reader->Release()); // free already

    ASSERT_TRUE(writer->Take(0));
    EXPECT_FALSE(reader->IsFree());
    EXPECT_FALSE(reader->HandedOver()); // still being written: not for reading
    EXPECT_FALSE(writer->Take(0)); // held already
    EXPECT_FALSE(takenElsewhere(*other, 50));

    ASSERT_TRUE(writer->HandOver());
    EXPECT_TRUE(reader->HandedOver());
    EXPECT_FALSE(writer->HandOver());
    EXPECT_FALSE(takenElsewhere(*other, 50)); // waits for the reader, not the writer

    // A writer that waits comes in as soon as the reader has read.
    bool taken = false;
    std::thread waiting([&] {
        taken = other->Take(10000);
        if (taken)
            other->HandOver();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(reader->Release());
    waiting.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(reader->HandedOver());
    EXPECT_TRUE(reader->Release());
    EXPECT_TRUE(reader->IsFree());
}

TEST(InboxGuardTest, AWriterThatGivesUpOrGoesFreesIt)
{
    auto reader = InboxGuard::Open("inbox-given-up");
    ASSERT_TRUE(reader);
    {
        auto writer = InboxGuard::Open("inbox-given-up");
        ASSERT_TRUE(writer && writer->Take(0));
        EXPECT_TRUE(writer->Release()); // gave up before handing over
        EXPECT_TRUE(reader->IsFree());
        ASSERT_TRUE(writer->Take(0));
    } // closed while taken
    EXPECT_TRUE(reader->IsFree());
    EXPECT_TRUE(takenElsewhere(*reader, 0));

    // Freed by force (the reader went, say): the next writer may write.
    auto writer = InboxGuard::Open("inbox-given-up");
    ASSERT_TRUE(writer->Take(0) && writer->HandOver());
    EXPECT_TRUE(writer->Release());
    EXPECT_TRUE(takenElsewhere(*reader, 0));
}

// The channel's rhythm between two threads, many times over: the writer
// waits in Take while the reader still reads, and the reader's Release must
// wake it every time, though wakes cost no system call while nobody waits.
// A missed wake shows as a Take that lasts its whole time-out.
TEST(InboxGuardTest, AWriterWaitingForTheReaderIsWokenEveryTime)
{
    constexpr int Messages = 20000;
    auto writer = InboxGuard::Open("inbox-turns");
    auto reader = InboxGuard::Open("inbox-turns");
    ASSERT_TRUE(writer && reader);
    std::atomic<int> read{0};
    std::atomic<bool> stopped{false};
    std::thread reading([&] {
        while (read < Messages && !stopped) {
            if (reader->HandedOver()) {
                ++read;
                reader->Release();
            } else {
                std::this_thread::yield();
            }
        }
    });
    int written = 0;
    for (; written < Messages; ++written) {
        const auto began = std::chrono::steady_clock::now();
        if (!writer->Take(3000) || std::chrono::steady_clock::now() - began > std::chrono::milliseconds(2500))
            break;
        writer->HandOver();
    }
    if (written < Messages)
        stopped = true;
    reading.join();
    EXPECT_EQ(written, Messages);
    EXPECT_EQ(read, Messages);
}

} // namespace
