#pragma once

#include "engine/device/LocalDateTime.h"

#include <cstdint>
#include <string>

// Conversions between local date-times and second counts. A second count is
// the number of whole seconds from 1970-01-01 00:00:00 local wall-clock time to
// a date-time, both read as wall-clock times: Unix time plus the zone offset in
// force. A local midnight therefore has a second count that is a whole number of
// days, in every zone.
class TimeUtil {
public:
    static constexpr int64_t secondsPerDay = 24 * 60 * 60;
    // The second counts of 0001-01-01 00:00:00 and 9999-12-31 23:59:59, the
    // range of the conversions.
    static constexpr int64_t minSecondCount = -62'135'596'800;
    static constexpr int64_t maxSecondCount = 253'402'300'799;

    // A count outside the range takes its nearest end.
    static LocalDateTime SecondToDateTime(int64_t second);
    // Cut toward zero.
    static int64_t DateTimeToSecond(const LocalDateTime& dateTime);
    // Whole wall-clock days from the first to the second, cut toward zero.
    static int32_t DaysDiff(const LocalDateTime& dateTime1, const LocalDateTime& dateTime2);
    // Unix time of now, to the nearest second.
    // Seconds since 1970 in 64 bits: order numbers stay right past 2038.
    static int64_t GetTimeStamp();

    // Milliseconds from 1970-01-01 00:00:00 local wall-clock time.
    static int64_t wallMillis(const LocalDateTime& dateTime);
    // The date-time at that wall-clock reading, with the zone offset in force
    // then. A reading that the zone skips (a gap of a clock change) takes the
    // offset from before the change; one that it repeats is its first occurrence.
    static LocalDateTime fromWallMillis(int64_t wallMillis);
    // The instant, as UTC milliseconds since the Unix epoch.
    static int64_t unixMillis(const LocalDateTime& dateTime);

    // 00:00:00 of the date-time's day, `days` days later.
    static LocalDateTime midnightAfter(const LocalDateTime& dateTime, int32_t days);
    // "YYYY-MM-DD HH:MM:SS.mmm".
    static std::string format(const LocalDateTime& dateTime);
};
