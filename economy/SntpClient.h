#pragma once

#include "engine/device/DeviceResult.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

// One SNTP request over IPv4 UDP: a 48-byte client packet, one datagram back,
// of which only the transmit timestamp is used.
namespace SntpClient {

inline constexpr size_t packetSize = 48;
inline constexpr uint16_t defaultPort = 123;
inline constexpr std::chrono::milliseconds defaultReceiveTimeout{5000};

struct Server {
    std::string host;
    uint16_t port = defaultPort;
    std::chrono::milliseconds receiveTimeout = defaultReceiveTimeout;
};

using Packet = std::array<uint8_t, packetSize>;

// Leap indicator 0, version 3, mode 3 (client); the rest zero.
Packet requestPacket();

// The transmit timestamp of a reply (seconds since 1900-01-01 00:00:00 UTC and
// a fraction in units of 2^-32 s, both big-endian), as UTC milliseconds since
// the Unix epoch; the fraction is cut to whole milliseconds.
int64_t transmitUnixMillis(const Packet& reply);

// Resolves the host with the system resolver, sends the request to its first
// IPv4 address and waits up to the receive time-out for the reply. Fails on a
// host that does not resolve, a socket error, no reply in time, or a reply
// shorter than a whole packet.
DeviceResult<int64_t> requestUnixMillis(const Server& server);

} // namespace SntpClient
