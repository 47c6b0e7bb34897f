#pragma once

#include "kernelclient/IcmpTransport.h"

#include <memory>

// ICMP through an unprivileged datagram socket where the system allows it,
// else through a raw socket where the process may open one.
class SocketIcmpTransport : public IcmpTransport {
public:
    // nullptr when neither kind of socket opens.
    static std::unique_ptr<SocketIcmpTransport> Open();
    ~SocketIcmpTransport() override;

    bool Send(const std::uint8_t* packet, std::size_t length, std::uint32_t address) override;
    long Receive(std::uint8_t* packet, std::size_t capacity, int timeoutMs) override;
    bool KeepsIdentifier() const override { return m_raw; }

private:
    SocketIcmpTransport(int socket, bool raw) : m_socket(socket), m_raw(raw) { }

    int m_socket;
    bool m_raw;
};
