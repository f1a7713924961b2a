#pragma once

#include <cstdint>

// A wall-clock time in the device's zone, to the millisecond.
struct LocalDateTime {
    int32_t year = 1970;
    // 1 to 12.
    int32_t month = 1;
    // 1 to 31.
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    // Seconds east of UTC in force at this time.
    int32_t utcOffsetSeconds = 0;

    bool operator==(const LocalDateTime&) const = default;
};
