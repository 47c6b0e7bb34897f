#include "kernelclient/LumMsgQueue.h"

#include "kernelclient/MsgData.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int Generous = 5000;

// A channel that refuses a given number of attempts, then delivers; it
// records what was delivered and every attempt.
struct Channel {
    int refusals = 0;
    int attempts = 0;
    std::vector<std::int32_t> delivered;
    std::vector<std::vector<std::uint8_t>> payloads;
    std::vector<std::uint8_t> kernelFirstBytes;

    void bind(TLumMsgQueue& queue)
    {
        queue.SetOnDoSendMsg([this](QObject*, std::int32_t Msg, std::int32_t, const QUuid&, std::int32_t,
                                    std::uint32_t DataSize, const void* AData, bool, bool, bool& Result) {
            ++attempts;
            Result = refusals == 0;
            if (refusals > 0) {
                --refusals;
                return;
            }
            delivered.push_back(Msg);
            const auto* bytes = static_cast<const std::uint8_t*>(AData);
            payloads.emplace_back(bytes, bytes + DataSize);
        });
        queue.SetOnDoSendKernelMsg([this](QObject*, const std::uint8_t* pKernelMsg, bool& Result) {
            ++attempts;
            Result = refusals == 0;
            if (refusals > 0) {
                --refusals;
                return;
            }
            kernelFirstBytes.push_back(pKernelMsg[0]);
            kernelFirstBytes.push_back(pKernelMsg[MsgDataSize - 1]);
        });
    }
};

class LumMsgQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue.SetInterval(10);
        channel.bind(queue);
    }

    TLumMsgQueue queue;
    Channel channel;
};

} // namespace

TEST(LumMsgQueueNoHandler, RefusesWithoutASendEvent)
{
    TLumMsgQueue queue;
    EXPECT_EQ(queue.Interval(), 500u);
    const std::uint8_t byte = 1;
    EXPECT_FALSE(queue.AddMsg(1, 0, QUuid(), -1, 1, &byte, false, false));
    std::vector<std::uint8_t> record(MsgDataSize);
    EXPECT_FALSE(queue.AddKernelMsgData(record.data()));
    EXPECT_EQ(queue.MsgCount(), 0u);
    EXPECT_EQ(queue.KernelMsgCount(), 0u);
    EXPECT_FALSE(queue.TimerEnabled());
}

TEST_F(LumMsgQueueTest, AnOpenChannelDeliversAtOnceWithoutTheTimer)
{
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_TRUE(queue.AddMsg(7, 0, QUuid(), -1, 3, data, false, false));
    EXPECT_EQ(channel.delivered, std::vector<std::int32_t>{7});
    EXPECT_EQ(channel.payloads.front(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(queue.MsgCount(), 0u);
    EXPECT_FALSE(queue.TimerEnabled());
}

// Refused twice, the message goes out on the second tick after it was
// queued, with the bytes it had when it was added, and the timer stops.
TEST_F(LumMsgQueueTest, RetriesOnTheTicksWithItsOwnCopyOfTheData)
{
    channel.refusals = 2;
    std::vector<std::uint8_t> data{9, 8, 7};
    EXPECT_TRUE(queue.AddMsg(7, 0, QUuid(), -1, 3, data.data(), false, false));
    data.assign({0, 0, 0});
    EXPECT_EQ(queue.MsgCount(), 1u);
    EXPECT_TRUE(queue.TimerEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.MsgCount() == 0; }, Generous));
    EXPECT_EQ(channel.attempts, 3);
    EXPECT_EQ(channel.payloads.front(), (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_FALSE(queue.TimerEnabled());
}

// Messages queued behind a blocked one come out in the order they were
// added: while the head waits, the later ones are not even offered.
TEST_F(LumMsgQueueTest, QueuedMessagesKeepTheirOrder)
{
    channel.refusals = 3;
    for (std::int32_t msg : {1, 2, 3})
        EXPECT_TRUE(queue.AddMsg(msg, 0, QUuid(), -1, 0, nullptr, false, false));
    // Only the first was tried at once; the others found the queue busy.
    EXPECT_EQ(channel.attempts, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.MsgCount() == 0; }, Generous));
    EXPECT_EQ(channel.delivered, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(channel.attempts, 6); // one offer per tick
}

TEST_F(LumMsgQueueTest, KernelMessagesAreCopiedWholeAndRetried)
{
    channel.refusals = 1;
    std::vector<std::uint8_t> record(MsgDataSize, 0);
    record.front() = 0xA5;
    record.back() = 0x5A;
    EXPECT_TRUE(queue.AddKernelMsgData(record.data()));
    record.assign(MsgDataSize, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue.KernelMsgCount() == 0; }, Generous));
    EXPECT_EQ(channel.kernelFirstBytes, (std::vector<std::uint8_t>{0xA5, 0x5A}));
    EXPECT_FALSE(queue.TimerEnabled());
}

TEST_F(LumMsgQueueTest, DeletingKeepsTheTimerToTheListsAndIgnoresBadPositions)
{
    channel.refusals = 1000;
    queue.SetInterval(60 * 60 * 1000); // no tick during the test
    EXPECT_TRUE(queue.AddMsg(1, 0, QUuid(), -1, 0, nullptr, false, false));
    EXPECT_TRUE(queue.AddMsg(2, 0, QUuid(), -1, 0, nullptr, false, false));
    EXPECT_TRUE(queue.DelMsg(5));
    EXPECT_TRUE(queue.DelMsg(-1));
    EXPECT_EQ(queue.MsgCount(), 2u);
    EXPECT_TRUE(queue.DelMsg(0));
    EXPECT_TRUE(queue.TimerEnabled());
    EXPECT_TRUE(queue.DelMsg(0));
    EXPECT_FALSE(queue.TimerEnabled());
    // Announced data that is not there is refused rather than read.
    EXPECT_FALSE(queue.AddMsg(3, 0, QUuid(), -1, 10, nullptr, false, false));
    EXPECT_EQ(queue.MsgCount(), 0u);
}
