#pragma once

#include <QString>

#include <cstdint>

class IcmpTransport;

// Name resolution for the kernel client, and one ICMP echo to a host.
class TLumPing {
public:
    int PingTimeout = 10000; // ms

    // A dotted IPv4 address unchanged; otherwise the first IPv4 address the
    // system resolver gives for the name, dotted; empty for an unknown name.
    static QString resolveAddress(const QString& address);

    // One echo request to the address; true when its reply came within
    // PingTimeout. False when the name does not resolve or no ICMP socket
    // can be opened.
    bool ping(const QString& address);
    bool ping(const QString& address, IcmpTransport& transport);

private:
    std::uint16_t m_sequence = 0;
};
