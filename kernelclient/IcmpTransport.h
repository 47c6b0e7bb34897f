#pragma once

#include <cstddef>
#include <cstdint>

// Where ICMP echo packets go and come from. The echo logic of TLumPing talks
// to this, so that it can be tried without a network.
class IcmpTransport {
public:
    virtual ~IcmpTransport() = default;

    // Sends one ICMP packet to an IPv4 address in network byte order.
    virtual bool Send(const std::uint8_t* packet, std::size_t length, std::uint32_t address) = 0;
    // Receives one ICMP packet, without an IP header; its length, 0 when
    // nothing came within the time-out, -1 on an error.
    virtual long Receive(std::uint8_t* packet, std::size_t capacity, int timeoutMs) = 0;
    // Datagram sockets choose the identifier themselves, so replies cannot be
    // told by it there.
    virtual bool KeepsIdentifier() const = 0;
};
