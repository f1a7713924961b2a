/*
 * Asks one time server for the current time over UDP and returns it as Unix milliseconds. The host
 * name is resolved to an IPv4 address, a packet carrying a partly random timestamp is sent, and
 * the reply is accepted only if it echoes that timestamp and comes from a synchronised server. The
 * result is the moment the server sent its reply. A failure at one step ends the request with an
 * error, and no request is repeated.
 */
#include "economy/SntpClient.h"

#include "engine/device/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Seconds from 1900-01-01 to 1970-01-01, both UTC.
constexpr int64_t ntpToUnixSeconds = 2'208'988'800;

// The length of one NTP era, in seconds.
constexpr uint64_t eraSeconds = uint64_t{1} << 32;
// Splits the 32-bit seconds between two eras: with the bit set they count from 1900, without it
// from the wrap in 2036.
constexpr uint32_t eraZeroBit = 0x8000'0000u;

constexpr size_t stratumOffset = 1;
constexpr size_t originateOffset = 24;
constexpr size_t transmitSecondsOffset = 40;
constexpr size_t transmitFractionOffset = 44;

constexpr uint8_t serverMode = 4;
constexpr uint8_t leapUnsynchronised = 3;
constexpr uint8_t highestStratum = 15;

uint32_t bigEndian32(const SntpClient::Packet& packet, size_t offset) {
    // Each byte is widened before the shift, as a byte of 0x80 or more moved up 24 bits would
    // overflow int. The bytes 00 00 01 02 read as 258.
    return uint32_t{packet[offset]} << 24 | uint32_t{packet[offset + 1]} << 16 |
           uint32_t{packet[offset + 2]} << 8 | uint32_t{packet[offset + 3]};
}

uint64_t timestampAt(const SntpClient::Packet& packet, size_t offset) {
    return uint64_t{bigEndian32(packet, offset)} << 32 | bigEndian32(packet, offset + 4);
}

// The device clock on the NTP scale, with random low bits of the fraction, so
// that an answer to another request cannot pass for the answer to this one.
uint64_t requestTimestamp() {
    const uint64_t millis = static_cast<uint64_t>(Clock::nowUnixMillis() + ntpToUnixSeconds * 1000);
    // Milliseconds as a 32-bit binary fraction: 500 gives 500 * 2^32 / 1000, which is 0x80000000.
    const uint64_t fraction = ((millis % 1000) << 32) / 1000;
    std::random_device random;
    // The shift drops seconds beyond 32 bits, as the wire format does. The 16 random bits are
    // worth less than 16 microseconds, so they hardly move the time.
    return (millis / 1000) << 32 | (fraction & 0xFFFF'0000u) | (random() & 0xFFFFu);
}

// Reads errno, so call it straight after the failed call, before anything can overwrite it.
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
    // The AF_INET hint makes the result a sockaddr_in, so this copy fits. Only the first address
    // found is used.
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
    // A copy would close the same descriptor a second time.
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
    // On a UDP socket this sends nothing. It fixes the peer, so send needs no address and recv
    // takes only datagrams from that server.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return systemError("connect");
    }
    const SntpClient::Packet request = SntpClient::requestPacket(requestTimestamp());
    if (::send(socket.fd(), request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        return systemError("send");
    }
    SntpClient::Packet packet{};
    ssize_t received = -1;
    do {
        received = ::recv(socket.fd(), packet.data(), packet.size(), 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        // With SO_RCVTIMEO set, a wait that runs out shows up as one of these two codes.
        return errno == EAGAIN || errno == EWOULDBLOCK ? DeviceError{"no reply in time"}
                                                       : systemError("recv");
    }
    // A longer datagram is cut to the packet's size by recv, so only a short one has to be
    // refused.
    if (received < static_cast<ssize_t>(packet.size())) {
        return DeviceError{fmt::format("reply of {} bytes is shorter than a packet", received)};
    }
    if (const std::optional<std::string> problem = SntpClient::replyProblem(request, packet)) {
        return DeviceError{*problem};
    }
    return packet;
}

} // namespace

namespace SntpClient {

Packet requestPacket(uint64_t transmitTimestamp) {
    Packet packet{};
    packet[0] = 0x1B;
    // Most significant byte first: i = 0 shifts by 56 into byte 40, and i = 7 shifts by 0 into
    // byte 47.
    for (size_t i = 0; i < 8; ++i) {
        packet[transmitSecondsOffset + i] = static_cast<uint8_t>(transmitTimestamp >> (56 - 8 * i));
    }
    return packet;
}

std::optional<std::string> replyProblem(const Packet& request, const Packet& reply) {
    const uint8_t leap = reply[0] >> 6;
    const uint8_t mode = reply[0] & 0x07;
    const uint8_t stratum = reply[stratumOffset];
    if (mode != serverMode) {
        return fmt::format("reply in mode {}, not from a server", mode);
    }
    if (leap == leapUnsynchronised) {
        return std::string("the server's clock is not synchronised");
    }
    if (stratum < 1 || stratum > highestStratum) {
        return fmt::format("reply of stratum {}", stratum);
    }
    if (timestampAt(reply, transmitSecondsOffset) == 0) {
        return std::string("reply without a transmit timestamp");
    }
    // A server copies the request's transmit timestamp into the originate field, so a difference
    // means the reply answers something else.
    if (timestampAt(reply, originateOffset) != timestampAt(request, transmitSecondsOffset)) {
        return std::string("reply to another request");
    }
    return std::nullopt;
}

int64_t transmitUnixMillis(const Packet& reply) {
    const uint32_t onWire = bigEndian32(reply, transmitSecondsOffset);
    // 0xE0000000 has the top bit and stays 3,758,096,384, which is 1,549,107,584 in Unix seconds.
    // 16 lacks it and becomes 4,294,967,312, which is 2,085,978,512.
    const uint64_t seconds = (onWire & eraZeroBit) ? onWire : onWire + eraSeconds;
    const uint64_t fraction = bigEndian32(reply, transmitFractionOffset);
    // A fraction of 0x80000000 gives 500 ms; anything below a millisecond is cut off, not rounded.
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
