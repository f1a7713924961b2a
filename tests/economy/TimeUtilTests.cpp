/*
 * Checks the conversions between wall-clock date-times, second counts and Unix time, and the day
 * arithmetic built on them. The zone-dependent tests first pick a zone through Clock, because one
 * reading maps to different Unix times in different zones, and then compare against numbers worked
 * out by hand. Zone and fixed time are set through static calls that outlast a test body, so the
 * fixture puts both back after each test.
 */
#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr int64_t day = TimeUtil::secondsPerDay;

// Only the date is required, so at(2024, 1, 15) is midnight. No UTC offset is passed; tests that
// look at one take it from Clock or fromWallMillis.
LocalDateTime at(int32_t year, int32_t month, int32_t dayOfMonth, int32_t hour = 0, int32_t minute = 0,
                 int32_t second = 0, int32_t millisecond = 0) {
    return {year, month, dayOfMonth, hour, minute, second, millisecond};
}

class TimeUtilTest : public testing::Test {
protected:
    void TearDown() override {
        Clock::restoreTimeZone();
        Clock::useSystemNow();
    }
};

TEST_F(TimeUtilTest, LocalMidnightsAreWholeDaysInEveryZone) {
    // 2024-01-15 is day 19737 after 1970-01-01.
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        ASSERT_TRUE(Clock::setTimeZone(zone));
        // The count comes from the wall-clock fields alone, so the expected number is the same in
        // all four zones. 22:30:05.999 adds 79,200 + 1,800 + 5 = 81,005; the milliseconds are
        // dropped.
        EXPECT_EQ(TimeUtil::DateTimeToSecond(at(2024, 1, 15)), 19'737 * day);
        EXPECT_EQ(TimeUtil::DateTimeToSecond(at(2024, 1, 15, 22, 30, 5, 999)), 19'737 * day + 81'005);
        // Half a second before the epoch is -0.5 seconds, which is cut toward zero to 0. Rounding
        // down would give -1.
        EXPECT_EQ(TimeUtil::DateTimeToSecond(at(1969, 12, 31, 23, 59, 59, 500)), 0);

        // The second count of a date-time is its Unix time plus the zone offset.
        const LocalDateTime local = Clock::localTimeAt(1'705'320'000'000);
        // The instant is 2024-01-15 12:00 UTC. In Shanghai the offset is 28,800, so the count is
        // 1,705,348,800.
        EXPECT_EQ(TimeUtil::DateTimeToSecond(local), 1'705'320'000 + local.utcOffsetSeconds);
        EXPECT_EQ(TimeUtil::unixMillis(local), 1'705'320'000'000);
        // The way back is exact because this instant has no milliseconds to lose.
        EXPECT_EQ(TimeUtil::SecondToDateTime(TimeUtil::DateTimeToSecond(local)), local);
    }
}

TEST_F(TimeUtilTest, SecondCountsBeyondTheRangeTakeItsEnds) {
    ASSERT_TRUE(Clock::setTimeZone("Asia/Shanghai"));
    // Extreme counts are clamped instead of overflowing, and the clamped date converts back to the
    // limit itself.
    const LocalDateTime last = TimeUtil::SecondToDateTime(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TimeUtil::format(last), "9999-12-31 23:59:59.000");
    EXPECT_EQ(TimeUtil::DateTimeToSecond(last), TimeUtil::maxSecondCount);
    const LocalDateTime first = TimeUtil::SecondToDateTime(std::numeric_limits<int64_t>::min());
    EXPECT_EQ(TimeUtil::format(first), "0001-01-01 00:00:00.000");
    EXPECT_EQ(TimeUtil::DateTimeToSecond(first), TimeUtil::minSecondCount);
}

TEST_F(TimeUtilTest, DaysDiffCountsWholeWallClockDaysTowardZero) {
    ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
    struct Case {
        LocalDateTime from;
        LocalDateTime to;
        int32_t days;
    };
    // Time of day matters: from the 15th 09:00 back to the 14th 12:00 is -21 hours, so 0 days, and
    // from the 17th back to the 15th 09:00 is -39 hours, so -1. Rounding down would give -1 and
    // -2.
    const Case cases[] = {
        {at(2024, 1, 15), at(2024, 1, 15, 23, 59, 59, 999), 0},
        {at(2024, 1, 14), at(2024, 1, 15, 9), 1},
        {at(2024, 1, 10), at(2024, 1, 15, 9), 5},
        {at(2024, 1, 15, 9), at(2024, 1, 14, 12), 0},
        {at(2024, 1, 16), at(2024, 1, 15), -1},
        {at(2024, 1, 17), at(2024, 1, 15, 9), -1},
        // Across the start of summer time the day has 23 hours but is still one day.
        {at(2024, 3, 30), at(2024, 3, 31), 1},
        {at(2024, 2, 28), at(2024, 3, 1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TimeUtil::format(c.from) + " to " + TimeUtil::format(c.to));
        EXPECT_EQ(TimeUtil::DaysDiff(c.from, c.to), c.days);
    }
}

TEST_F(TimeUtilTest, WallClockReadingsGetTheOffsetInForce) {
    ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
    struct Case {
        LocalDateTime wall;
        int32_t offset;
    };
    const Case cases[] = {
        {at(2024, 1, 15, 12), 3600},
        {at(2024, 7, 15, 12), 7200},
        // 02:30 does not exist on 2024-03-31: the offset from before the change.
        {at(2024, 3, 31, 2, 30), 3600},
        // 02:30 happens twice on 2024-10-27: the first time, still in summer time.
        {at(2024, 10, 27, 2, 30), 7200},
        {at(2024, 10, 27, 3, 30), 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TimeUtil::format(c.wall));
        const LocalDateTime converted = TimeUtil::fromWallMillis(TimeUtil::wallMillis(c.wall));
        EXPECT_EQ(converted.utcOffsetSeconds, c.offset);
        // The reading itself must survive, even the skipped 02:30: only the offset is chosen, the
        // clock fields are not shifted.
        EXPECT_EQ(TimeUtil::wallMillis(converted), TimeUtil::wallMillis(c.wall));
    }
}

TEST_F(TimeUtilTest, MidnightAfterCrossesMonthsAndYears) {
    EXPECT_EQ(TimeUtil::format(TimeUtil::midnightAfter(at(2024, 12, 31, 22), 1)), "2025-01-01 00:00:00.000");
    EXPECT_EQ(TimeUtil::format(TimeUtil::midnightAfter(at(2024, 2, 28, 9, 1, 2, 3), 1)),
              "2024-02-29 00:00:00.000");
    // Zero days gives the midnight that begins the same day, so the result can lie before the
    // input.
    EXPECT_EQ(TimeUtil::format(TimeUtil::midnightAfter(at(2024, 3, 1, 0, 0, 0, 1), 0)),
              "2024-03-01 00:00:00.000");
}

TEST_F(TimeUtilTest, TimeStampRoundsToTheNearestSecond) {
    Clock::setFixedNow(1'705'320'000'499);
    EXPECT_EQ(TimeUtil::GetTimeStamp(), 1'705'320'000);
    Clock::setFixedNow(1'705'320'000'500);
    EXPECT_EQ(TimeUtil::GetTimeStamp(), 1'705'320'001);
    // Past 2038, where 32 bits end.
    Clock::setFixedNow(4'102'444'800'000);
    // Squeezed into a signed 32-bit integer this would turn into -192,522,496.
    EXPECT_EQ(TimeUtil::GetTimeStamp(), 4'102'444'800);
}

} // namespace
