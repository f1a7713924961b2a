// A time server's reply: the first 48 bytes are the reply; when the next byte
// is odd, the reply answers the request (its originate timestamp is the
// request's), so the later checks are reached too.
#include "economy/SntpClient.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SntpClient::packetSize)
        return 0;
    uint64_t transmit = 0;
    for (size_t i = 0; i < 8 && SntpClient::packetSize + 1 + i < size; ++i)
        transmit = transmit << 8 | data[SntpClient::packetSize + 1 + i];
    const SntpClient::Packet request = SntpClient::requestPacket(transmit);
    SntpClient::Packet reply{};
    std::copy_n(data, SntpClient::packetSize, reply.begin());
    if (size > SntpClient::packetSize && (data[SntpClient::packetSize] & 1))
        std::copy_n(request.begin() + 40, 8, reply.begin() + 24);
    if (!SntpClient::replyProblem(request, reply)) {
        const int64_t millis = SntpClient::transmitUnixMillis(reply);
        // Between 1900 and the end of the NTP era that starts in 2036.
        if (millis < -2'208'988'800'000 || millis > 4'294'967'296'000 - 2'208'988'800'000 + 1000)
            std::abort();
    }
    return 0;
}
