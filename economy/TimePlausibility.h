#pragma once

#include <cstdint>
#include <optional>

// Whether a server's time makes sense next to what the device knows. A reply
// is taken when it lies within `window` of the device clock, or of the last
// network time taken in this run carried forward by the steady time elapsed
// since. The window is wider than any honest clock error (drift, a clock set
// by hand in the wrong zone, a missed summer-time change), so that moving the
// phone's clock by up to a month still does not bring tickets early, and far
// narrower than the years by which a server in the wrong NTP era, or one
// answering 1900 or 2036, is off.
namespace TimePlausibility {

inline constexpr int64_t windowMillis = 30LL * 24 * 60 * 60 * 1000;

struct Anchor {
    // The network time taken, UTC milliseconds since the Unix epoch.
    int64_t unixMillis = 0;
    // The steady clock's reading when it was taken, in milliseconds.
    int64_t steadyMillis = 0;
};

bool plausible(int64_t replyUnixMillis, int64_t deviceUnixMillis, const std::optional<Anchor>& lastTaken,
               int64_t steadyNowMillis);

} // namespace TimePlausibility
