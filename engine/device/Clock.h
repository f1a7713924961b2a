#pragma once

#include "engine/device/LocalDateTime.h"

#include <cstdint>
#include <string_view>

// The device's wall clock and time zone. Tests can pin the clock, shift it, and
// switch the zone.
class Clock {
public:
    // UTC milliseconds since the Unix epoch.
    static int64_t nowUnixMillis();
    // The zone offset, in seconds east of UTC, in force at that instant.
    static int32_t utcOffsetSecondsAt(int64_t unixSeconds);
    static LocalDateTime localTimeAt(int64_t unixMillis);
    static LocalDateTime localNow() { return localTimeAt(nowUnixMillis()); }

    // Pins "now" to an instant until the system clock is used again.
    static void setFixedNow(int64_t unixMillis);
    // Makes "now" the system time shifted by this many milliseconds.
    static void setNowOffset(int64_t offsetMillis);
    static void useSystemNow();

    // Switches the process to a zone of the system zone database, such as
    // "Europe/Berlin". An unknown name logs an error and changes nothing.
    // The zone is process-wide: call it only while no other thread reads local time.
    static bool setTimeZone(std::string_view ianaName);
    // Brings back the zone the process had before the first setTimeZone.
    static void restoreTimeZone();
};
