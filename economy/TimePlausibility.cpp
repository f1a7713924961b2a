#include "economy/TimePlausibility.h"

namespace {

// Whether a and b lie within the window of each other, without overflowing for
// any values.
bool near(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return false;
    }
    return difference >= -TimePlausibility::windowMillis && difference <= TimePlausibility::windowMillis;
}

} // namespace

namespace TimePlausibility {

bool plausible(int64_t replyUnixMillis, int64_t deviceUnixMillis, const std::optional<Anchor>& lastTaken,
               int64_t steadyNowMillis) {
    if (near(replyUnixMillis, deviceUnixMillis)) {
        return true;
    }
    if (!lastTaken) {
        return false;
    }
    int64_t elapsed = 0;
    int64_t expected = 0;
    if (__builtin_sub_overflow(steadyNowMillis, lastTaken->steadyMillis, &elapsed) ||
        __builtin_add_overflow(lastTaken->unixMillis, elapsed, &expected)) {
        return false;
    }
    return near(replyUnixMillis, expected);
}

} // namespace TimePlausibility
