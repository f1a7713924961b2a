/*
 * Turns the status and body of an HTTP answer into milliseconds or an error, checking the whole
 * text before converting it.
 */
#include "economy/HttpTime.h"

#include <algorithm>
#include <charconv>
#include <string>

DeviceResult<int64_t> HttpTime::parseReply(int status, std::string_view body) {
    if (status != 200)
        return DeviceError{"the time server answered with status " + std::to_string(status)};
    if (body.ends_with("\r\n"))
        body.remove_suffix(2);
    else if (body.ends_with('\n'))
        body.remove_suffix(1);
    // Thirteen digits last until the year 2286; more is no time of this era.
    constexpr size_t kMostDigits = 13;
    const bool digits =
        !body.empty() && std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || body.size() > kMostDigits)
        return DeviceError{"the time server's answer is not a time"};
    int64_t millis = 0;
    // The conversion result needs no check: one to thirteen digits are left, and even
    // 9999999999999 fits an int64.
    std::from_chars(body.data(), body.data() + body.size(), millis);
    return millis;
}
