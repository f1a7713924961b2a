#pragma once

#include "engine/device/DeviceResult.h"

#include <cstdint>
#include <string_view>

// The network time of hosts without UDP (a browser), from their own server's
// time endpoint: `GET /time` answers status 200 with the server's clock as UTC
// milliseconds since the Unix epoch, in decimal digits (a line end may follow).
namespace HttpTime {

inline constexpr const char* path = "/time";

// The time of one answer. Fails for any other status, an empty body, anything
// but digits, and more digits than a time of this era has; whether the time
// makes sense next to the device's is NetworkTime's to judge, as for an SNTP reply.
DeviceResult<int64_t> parseReply(int status, std::string_view body);

} // namespace HttpTime
