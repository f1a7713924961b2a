#include "economy/SntpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Seconds from 1900-01-01 to 1970-01-01, both UTC.
constexpr int64_t ntpToUnixSeconds = 2'208'988'800;

constexpr size_t transmitSecondsOffset = 40;
constexpr size_t transmitFractionOffset = 44;

uint32_t bigEndian32(const SntpClient::Packet& packet, size_t offset) {
    return uint32_t{packet[offset]} << 24 | uint32_t{packet[offset + 1]} << 16 |
           uint32_t{packet[offset + 2]} << 8 | uint32_t{packet[offset + 3]};
}

DeviceError systemError(std::string_view what) {
    return DeviceError{fmt::format("{}: {}", what, std::strerror(errno))};
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

DeviceResult<sockaddr_in> resolve(const SntpClient::Server& server) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(server.host.c_str(), nullptr, &hints, &found);
    if (status != 0) {
        return DeviceError{fmt::format("cannot resolve {}: {}", server.host, gai_strerror(status))};
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    sockaddr_in address{};
    std::memcpy(&address, list->ai_addr, sizeof(address));
    address.sin_port = htons(server.port);
    return address;
}

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

DeviceResult<SntpClient::Packet> exchange(const sockaddr_in& address, std::chrono::milliseconds timeout) {
    const Socket socket;
    if (socket.fd() < 0) {
        return systemError("socket");
    }
    // A time-out of zero would make the receive wait for ever.
    const auto micros =
        std::max<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count(), 1);
    const timeval limit{.tv_sec = static_cast<time_t>(micros / 1'000'000),
                        .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)) != 0) {
        return systemError("setsockopt");
    }
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return systemError("connect");
    }
    SntpClient::Packet packet = SntpClient::requestPacket();
    if (::send(socket.fd(), packet.data(), packet.size(), 0) != static_cast<ssize_t>(packet.size())) {
        return systemError("send");
    }
    ssize_t received = -1;
    do {
        received = ::recv(socket.fd(), packet.data(), packet.size(), 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? DeviceError{"no reply in time"}
                                                       : systemError("recv");
    }
    // A short reply would leave the request's zeros where the timestamp belongs.
    if (received < static_cast<ssize_t>(packet.size())) {
        return DeviceError{fmt::format("reply of {} bytes is shorter than a packet", received)};
    }
    return packet;
}

} // namespace

namespace SntpClient {

Packet requestPacket() {
    Packet packet{};
    packet[0] = 0x1B;
    return packet;
}

int64_t transmitUnixMillis(const Packet& reply) {
    const uint64_t seconds = bigEndian32(reply, transmitSecondsOffset);
    const uint64_t fraction = bigEndian32(reply, transmitFractionOffset);
    const int64_t ntpMillis = static_cast<int64_t>(seconds * 1000 + ((fraction * 1000) >> 32));
    return ntpMillis - ntpToUnixSeconds * 1000;
}

DeviceResult<int64_t> requestUnixMillis(const Server& server) {
    const DeviceResult<sockaddr_in> address = resolve(server);
    if (!address.ok()) {
        return address.error();
    }
    const DeviceResult<Packet> reply = exchange(address.value(), server.receiveTimeout);
    if (!reply.ok()) {
        return reply.error();
    }
    return transmitUnixMillis(reply.value());
}

} // namespace SntpClient
