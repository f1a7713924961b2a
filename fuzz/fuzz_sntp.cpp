// A time server's reply: the first 48 bytes are the reply; when the next byte
// is odd, the reply answers the request (its originate timestamp is the
// request's), so the later checks are reached too. The 8 bytes after it are
// the request's transmit timestamp; the 24 after those the device clock, the
// last time taken and the steady time elapsed since, which decide whether the
// reply's time is taken.
#include "economy/SntpClient.h"
#include "economy/TimePlausibility.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>

namespace {

int64_t int64At(const uint8_t* data, size_t size, size_t offset) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8 && offset + i < size; ++i)
        value = value << 8 | data[offset + i];
    return static_cast<int64_t>(value);
}

// Whether a lies within the window of b, in arithmetic that cannot overflow.
bool within(__int128 a, __int128 b) {
    return a - b >= -TimePlausibility::windowMillis && a - b <= TimePlausibility::windowMillis;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SntpClient::packetSize)
        return 0;
    const SntpClient::Packet request =
        SntpClient::requestPacket(static_cast<uint64_t>(int64At(data, size, SntpClient::packetSize + 1)));
    SntpClient::Packet reply{};
    std::copy_n(data, SntpClient::packetSize, reply.begin());
    if (size > SntpClient::packetSize && (data[SntpClient::packetSize] & 1))
        std::copy_n(request.begin() + 40, 8, reply.begin() + 24);
    if (SntpClient::replyProblem(request, reply))
        return 0;
    const int64_t millis = SntpClient::transmitUnixMillis(reply);
    // From 1968, where the first era's high bit is set, to 2104, where the second era ends.
    constexpr int64_t eraMillis = (int64_t{1} << 32) * 1000;
    constexpr int64_t firstMillis = ((int64_t{1} << 31) - 2'208'988'800) * 1000;
    if (millis < firstMillis || millis >= firstMillis + eraMillis)
        std::abort();
    const int64_t device = int64At(data, size, SntpClient::packetSize + 9);
    const TimePlausibility::Anchor anchor{int64At(data, size, SntpClient::packetSize + 17), 0};
    const int64_t steadyNow = int64At(data, size, SntpClient::packetSize + 25);
    const bool nearDevice = within(millis, device);
    if (TimePlausibility::plausible(millis, device, std::nullopt, steadyNow) != nearDevice)
        std::abort();
    const bool nearAnchor = within(millis, static_cast<__int128>(anchor.unixMillis) + steadyNow);
    if (TimePlausibility::plausible(millis, device, anchor, steadyNow) != (nearDevice || nearAnchor))
        std::abort();
    return 0;
}
