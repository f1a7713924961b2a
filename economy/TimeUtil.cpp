/*
 * Turns calendar fields into a count of wall-clock milliseconds and back, as if local time ran
 * without a zone. The day count, the time of day and the differences all go through wallMillis and
 * fromWallMillis. The zone matters in two places: fromWallMillis looks up the offset for the
 * reading it builds, and unixMillis subtracts the stored offset to get the instant.
 */
#include "economy/TimeUtil.h"

#include "engine/device/Clock.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>

namespace {

using namespace std::chrono;

constexpr int64_t millisPerSecond = 1000;
constexpr int64_t millisPerDay = TimeUtil::secondsPerDay * millisPerSecond;

int64_t daysSinceEpoch(const LocalDateTime& dateTime) {
    const year_month_day date{year{dateTime.year}, month{static_cast<unsigned>(dateTime.month)},
                              day{static_cast<unsigned>(dateTime.day)}};
    return sys_days{date}.time_since_epoch().count();
}

// An offset fits a wall reading when the instant it leads to, the reading minus the offset, has
// that same offset in force.
bool offsetHolds(int64_t wallSeconds, int32_t offset) {
    return Clock::utcOffsetSecondsAt(wallSeconds - offset) == offset;
}

// Zones change their offset at most once within a day, so the offsets a day
// before and a day after are the only candidates.
int32_t offsetAtWall(int64_t wallSeconds) {
    const int32_t before = Clock::utcOffsetSecondsAt(wallSeconds - TimeUtil::secondsPerDay);
    const int32_t after = Clock::utcOffsetSecondsAt(wallSeconds + TimeUtil::secondsPerDay);
    // When clocks go from offset 3600 to 7200 at 02:00, 12:00 that day fails with 3600 and holds
    // with 7200, so `after` wins. The skipped 02:30 fails with both and keeps `before`. A repeated
    // reading holds with both, and testing `before` first picks its first occurrence.
    if (before == after || offsetHolds(wallSeconds, before) || !offsetHolds(wallSeconds, after)) {
        return before;
    }
    return after;
}

} // namespace

LocalDateTime TimeUtil::SecondToDateTime(int64_t second) {
    return fromWallMillis(std::clamp(second, minSecondCount, maxSecondCount) * millisPerSecond);
}

int64_t TimeUtil::DateTimeToSecond(const LocalDateTime& dateTime) {
    return wallMillis(dateTime) / millisPerSecond;
}

int32_t TimeUtil::DaysDiff(const LocalDateTime& dateTime1, const LocalDateTime& dateTime2) {
    // From 23:00 to 01:00 the next day is 7,200,000 ms, which gives 0; to count calendar days,
    // pass a midnight first.
    return static_cast<int32_t>((wallMillis(dateTime2) - wallMillis(dateTime1)) / millisPerDay);
}

int64_t TimeUtil::GetTimeStamp() {
    const int64_t millis = Clock::nowUnixMillis();
    // Adding half a second before the floor rounds to nearest: 1,499 ms gives 1 and 1,500 ms gives
    // 2.
    return floor<seconds>(sys_time<milliseconds>{milliseconds{millis + 500}}).time_since_epoch().count();
}

int64_t TimeUtil::wallMillis(const LocalDateTime& dateTime) {
    const int64_t secondOfDay = dateTime.hour * 3600 + dateTime.minute * 60 + dateTime.second;
    return (daysSinceEpoch(dateTime) * secondsPerDay + secondOfDay) * millisPerSecond + dateTime.millisecond;
}

LocalDateTime TimeUtil::fromWallMillis(int64_t wall) {
    const sys_time<milliseconds> time{milliseconds{wall}};
    // Floor, not truncation, keeps the time of day from going negative before 1970: -1 ms is
    // 23:59:59.999 of the day before.
    const sys_days date = floor<days>(time);
    const year_month_day calendar{date};
    const hh_mm_ss clock{time - date};
    return LocalDateTime{
        .year = static_cast<int32_t>(calendar.year()),
        .month = static_cast<int32_t>(static_cast<unsigned>(calendar.month())),
        .day = static_cast<int32_t>(static_cast<unsigned>(calendar.day())),
        .hour = static_cast<int32_t>(clock.hours().count()),
        .minute = static_cast<int32_t>(clock.minutes().count()),
        .second = static_cast<int32_t>(clock.seconds().count()),
        .millisecond = static_cast<int32_t>(clock.subseconds().count()),
        .utcOffsetSeconds = offsetAtWall(floor<seconds>(time).time_since_epoch().count()),
    };
}

int64_t TimeUtil::unixMillis(const LocalDateTime& dateTime) {
    return wallMillis(dateTime) - int64_t{dateTime.utcOffsetSeconds} * millisPerSecond;
}

LocalDateTime TimeUtil::midnightAfter(const LocalDateTime& dateTime, int32_t days) {
    return fromWallMillis((daysSinceEpoch(dateTime) + days) * millisPerDay);
}

std::string TimeUtil::format(const LocalDateTime& dateTime) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", dateTime.year, dateTime.month,
                       dateTime.day, dateTime.hour, dateTime.minute, dateTime.second, dateTime.millisecond);
}
