/*
 * Resolves a host name to a dotted IPv4 address and sends one ICMP echo request through an
 * IcmpTransport. It then waits up to PingTimeout for the matching reply. The request carries the
 * low 16 bits of the process id as identifier, a per-object sequence number, a 32-byte letter
 * payload and an Internet checksum over all 40 bytes. Replies are matched on type and sequence,
 * and also on identifier when the transport keeps it.
 */
#include "kernelclient/LumPing.h"

#include "kernelclient/IcmpTransport.h"
#include "kernelclient/SocketIcmpTransport.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr std::uint8_t EchoReply = 0;
constexpr std::uint8_t EchoRequest = 8;
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t PayloadSize = 32;

// Sums the data as big-endian 16-bit words, counting an odd last byte as the high byte of a word.
// Carries are folded back into the low 16 bits and the result is inverted. For example, a sum of
// 0x1FFFE folds to 0xFFFF, which gives a checksum of 0.
std::uint16_t checksum(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += std::uint32_t(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += std::uint32_t(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

} // namespace

QString TLumPing::resolveAddress(const QString& address)
{
    in_addr direct{};
    const QByteArray name = address.toUtf8();
    // A literal IPv4 address is returned as given, without a resolver lookup.
    if (::inet_pton(AF_INET, name.constData(), &direct) == 1)
        return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (name.isEmpty() || ::getaddrinfo(name.constData(), nullptr, &hints, &result) != 0 || !result)
        return QString();
    // Only the first IPv4 result of the lookup is used.
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ::freeaddrinfo(result);
    return QString::fromLatin1(text);
}

bool TLumPing::ping(const QString& address)
{
    auto transport = SocketIcmpTransport::Open();
    return transport && ping(address, *transport);
}

bool TLumPing::ping(const QString& address, IcmpTransport& transport)
{
    const QString resolved = resolveAddress(address);
    in_addr to{};
    if (resolved.isEmpty() || ::inet_pton(AF_INET, resolved.toLatin1().constData(), &to) != 1)
        return false;

    const std::uint16_t id = std::uint16_t(::getpid());
    const std::uint16_t sequence = ++m_sequence;
    std::uint8_t request[HeaderSize + PayloadSize] = {};
    request[0] = EchoRequest;
    request[4] = std::uint8_t(id >> 8);
    request[5] = std::uint8_t(id);
    request[6] = std::uint8_t(sequence >> 8);
    request[7] = std::uint8_t(sequence);
    for (std::size_t i = 0; i < PayloadSize; ++i)
        request[HeaderSize + i] = std::uint8_t('a' + i % 26);
    // The checksum field, bytes 2 and 3, is still zero here, because the checksum is computed over
    // the whole packet including that field.
    const std::uint16_t sum = checksum(request, sizeof request);
    request[2] = std::uint8_t(sum >> 8);
    request[3] = std::uint8_t(sum);
    if (!transport.Send(request, sizeof request, to.s_addr))
        return false;

    // Only the reply to this request counts: a raw socket also sees other
    // ICMP traffic, on loopback even the request itself.
    QDeadlineTimer deadline(PingTimeout);
    std::uint8_t reply[HeaderSize + PayloadSize];
    for (;;) {
        // Receive returns 0 when it times out or drops a packet, and a negative value on error;
        // the deadline check below ends the loop.
        const long got = transport.Receive(reply, sizeof reply, int(deadline.remainingTime()));
        if (got < 0)
            return false;
        // The identifier is compared only when KeepsIdentifier is true, since a transport that
        // does not keep it may replace it.
        if (got >= long(HeaderSize) && reply[0] == EchoReply && reply[6] == request[6] && reply[7] == request[7]
            && (!transport.KeepsIdentifier() || (reply[4] == request[4] && reply[5] == request[5])))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}
