#pragma once

#include "engine/device/DeviceResult.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// One SNTP request over IPv4 UDP: a 48-byte client packet carrying a transmit
// timestamp of its own, one datagram back, which must be a server's answer to
// that very request; its transmit timestamp is the time.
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

// Leap indicator 0, version 3, mode 3 (client), the given transmit timestamp
// (NTP seconds in the high 32 bits, the fraction in the low ones); the rest zero.
Packet requestPacket(uint64_t transmitTimestamp);

// What makes a reply unusable for this request, or nothing when it is a
// server's answer to it: mode 4, a leap indicator other than 3 (clock not
// synchronised), a stratum from 1 to 15, a transmit timestamp that is not zero
// and an originate timestamp equal to the request's transmit timestamp.
std::optional<std::string> replyProblem(const Packet& request, const Packet& reply);

// The transmit timestamp of a reply (seconds and a fraction in units of
// 2^-32 s, both big-endian), as UTC milliseconds since the Unix epoch; the
// fraction is cut to whole milliseconds. Seconds with the high bit set count
// from 1900-01-01 00:00:00 UTC (1968 to 2036), those with it clear from the
// era that begins 2036-02-07 06:28:16 UTC (2036 to 2104).
int64_t transmitUnixMillis(const Packet& reply);

// Resolves the host with the system resolver, sends the request to its first
// IPv4 address and waits up to the receive time-out for the reply. Fails on a
// host that does not resolve, a socket error, no reply in time, a reply
// shorter than a whole packet, or one that replyProblem refuses.
DeviceResult<int64_t> requestUnixMillis(const Server& server);

} // namespace SntpClient
