/*
 * Tests host-name resolution and reply matching of the ping without a network. A scripted ICMP
 * transport is handed to TLumPing, which sends its request through it and reads back whatever
 * packets the transport's rule made from that very request. The rule can turn the request into an
 * echo reply, echo it unchanged, alter its sequence or identifier bytes, or cut it short, and each
 * case checks whether the ping counts the result as an answer. A last test pings loopback over a
 * real socket and expects success just when such a socket can be opened.
 */
#include "kernelclient/LumPing.h"

#include "kernelclient/IcmpTransport.h"
#include "kernelclient/SocketIcmpTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

using Packet = std::vector<std::uint8_t>;

// Answers each request with the packets a rule makes of it, then stays
// silent: a reply that does not come is a time-out.
class StandInTransport : public IcmpTransport {
public:
    // Turns the request as sent into the packets that will come back, in that order; an empty
    // result means nothing comes back.
    std::function<std::vector<Packet>(const Packet& request)> answer;
    bool keepsIdentifier = true;
    // Address of the last Send, so a test can check what the host name resolved to.
    std::uint32_t sentTo = 0;

    // Queues the rule's packets at once and reports the send as done, so every reply is already
    // waiting before the first Receive.
    bool Send(const std::uint8_t* packet, std::size_t length, std::uint32_t address) override
    {
        sentTo = address;
        for (auto& p : answer(Packet(packet, packet + length)))
            m_pending.push_back(std::move(p));
        return true;
    }
    // Hands out one queued packet per call, cut to the caller's capacity; the wait time is not
    // used, and returning 0 on an empty queue is how a time-out shows.
    long Receive(std::uint8_t* packet, std::size_t capacity, int) override
    {
        if (m_pending.empty())
            return 0;
        const Packet p = std::move(m_pending.front());
        m_pending.pop_front();
        const std::size_t n = std::min(p.size(), capacity);
        std::memcpy(packet, p.data(), n);
        return long(n);
    }
    // Tells the ping whether a reply's identifier can be checked: false stands for a socket that
    // rewrites it, so a changed identifier must then not reject the reply.
    bool KeepsIdentifier() const override { return keepsIdentifier; }

private:
    std::deque<Packet> m_pending;
};

// Sets the ICMP type byte to 0, echo reply, and leaves identifier, sequence and the rest of the
// request as they were.
Packet replyTo(Packet request)
{
    request[0] = 0;
    return request;
}

} // namespace

TEST(LumPing, ResolvesNamesWithTheSystemResolver)
{
    // Numeric addresses come back unchanged and names go through the resolver; a name it cannot
    // resolve, like an empty one, gives an empty result.
    EXPECT_EQ(TLumPing::resolveAddress(QStringLiteral("10.1.2.3")), "10.1.2.3");
    EXPECT_EQ(TLumPing::resolveAddress(QStringLiteral("localhost")), "127.0.0.1");
    EXPECT_EQ(TLumPing::resolveAddress(QStringLiteral("no-such-host.invalid")), "");
    EXPECT_EQ(TLumPing::resolveAddress(QString()), "");
}

// Only the reply to this very request answers the ping: the request seen
// back on loopback, another sequence number, another identifier (where the
// socket keeps it) or a truncated packet do not.
TEST(LumPing, CountsOnlyTheReplyToItsOwnRequest)
{
    struct Case {
        const char* name;
        std::function<std::vector<Packet>(const Packet&)> answer;
        bool keepsIdentifier;
        bool expected;
    };
    const Case cases[] = {
        {"reply", [](const Packet& r) { return std::vector<Packet>{replyTo(r)}; }, true, true},
        {"no reply", [](const Packet&) { return std::vector<Packet>{}; }, true, false},
        {"own request echoed", [](const Packet& r) { return std::vector<Packet>{r}; }, true, false},
        {"other sequence, then ours",
         [](const Packet& r) {
             Packet other = replyTo(r);
             // Byte 7 is the low byte of the sequence number, so this reply belongs to another
             // request; the real reply follows it and must still be found.
             other[7] ^= 0xFF;
             return std::vector<Packet>{other, replyTo(r)};
         },
         true, true},
        {"other identifier on a raw socket",
         [](const Packet& r) {
             Packet other = replyTo(r);
             // Byte 5 is the low byte of the identifier; the transport keeps identifiers here, so
             // this reply must be rejected.
             other[5] ^= 0xFF;
             return std::vector<Packet>{other};
         },
         true, false},
        {"identifier rewritten by a datagram socket",
         [](const Packet& r) {
             // The same altered identifier, but this transport does not keep identifiers, so the
             // reply must count.
             Packet other = replyTo(r);
             other[5] ^= 0xFF;
             return std::vector<Packet>{other};
         },
         false, true},
        {"truncated", [](const Packet& r) { return std::vector<Packet>{Packet(r.begin(), r.begin() + 3)}; }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInTransport transport;
        transport.answer = c.answer;
        transport.keepsIdentifier = c.keepsIdentifier;
        TLumPing ping;
        // A short time-out, so the cases that expect no reply end quickly.
        ping.PingTimeout = 50;
        EXPECT_EQ(ping.ping(QStringLiteral("localhost"), transport), c.expected);
        EXPECT_EQ(transport.sentTo, 0x0100007Fu);
    }
    StandInTransport unused;
    unused.answer = [](const Packet& r) { return std::vector<Packet>{replyTo(r)}; };
    // A name that does not resolve fails the ping even with a transport that would answer.
    EXPECT_FALSE(TLumPing().ping(QStringLiteral("no-such-host.invalid"), unused));
}

TEST(LumPing, LoopbackAnswersWheneverAnIcmpSocketOpens)
{
    TLumPing ping;
    ping.PingTimeout = 5000;
    // The expected result follows the host: where no ICMP socket can be opened, the ping over a
    // real socket must fail.
    const bool socketOpens = SocketIcmpTransport::Open() != nullptr;
    EXPECT_EQ(ping.ping(QStringLiteral("127.0.0.1")), socketOpens);
}
