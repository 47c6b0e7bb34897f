/*
 * Opens an ICMP socket, trying an unprivileged datagram socket before a raw one, and sends and
 * receives echo packets through it. Receive waits with poll, reads one packet into a 64 KiB buffer
 * and, on a raw socket, strips the IP header. It then copies at most capacity bytes to the caller.
 */
#include "kernelclient/SocketIcmpTransport.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::unique_ptr<SocketIcmpTransport> SocketIcmpTransport::Open()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::unique_ptr<SocketIcmpTransport>(new SocketIcmpTransport(fd, false));
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::unique_ptr<SocketIcmpTransport>(new SocketIcmpTransport(fd, true));
    return nullptr;
}

SocketIcmpTransport::~SocketIcmpTransport()
{
    ::close(m_socket);
}

bool SocketIcmpTransport::Send(const std::uint8_t* packet, std::size_t length, std::uint32_t address)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    return ::sendto(m_socket, packet, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        == static_cast<ssize_t>(length);
}

long SocketIcmpTransport::Receive(std::uint8_t* packet, std::size_t capacity, int timeoutMs)
{
    pollfd p{m_socket, POLLIN, 0};
    int ready;
    // poll is restarted when a signal interrupts it, with the full timeout again.
    do
        ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Returns 0 on timeout and a negative value when poll fails.
    if (ready <= 0)
        return ready;
    std::uint8_t buffer[65536];
    const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
    if (got < 0)
        return -1;
    std::size_t offset = 0;
    if (m_raw) {
        // A raw socket hands over the IP header too.
        if (got < 20)
            return 0;
        // The IP header length is the low nibble of the first byte in 32-bit words: 0x45 gives 5 *
        // 4 = 20 bytes.
        offset = std::size_t(buffer[0] & 0x0F) * 4;
        // A header length below 20 or beyond the received bytes yields 0, which the caller treats
        // like no packet.
        if (offset < 20 || offset > std::size_t(got))
            return 0;
    }
    // A longer packet is cut to capacity.
    const std::size_t length = std::min(std::size_t(got) - offset, capacity);
    std::memcpy(packet, buffer + offset, length);
    return long(length);
}
