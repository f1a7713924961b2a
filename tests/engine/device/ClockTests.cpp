/*
 * Checks time zone offsets, local date and time, and the ways to replace the current time. Clock
 * is used through static functions and its zone is tied to the TZ environment variable, so this
 * state is shared by the whole process. The fixture therefore restores both zone and time after
 * each test, which also happens when an ASSERT ends a test early.
 */
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class ClockTest : public testing::Test {
protected:
    void TearDown() override {
        Clock::restoreTimeZone();
        Clock::useSystemNow();
    }
};

struct OffsetCase {
    const char* zone;
    int64_t unixSeconds;
    // Added to UTC to get local time, so it is positive east of Greenwich and negative in New
    // York.
    int32_t offsetSeconds;
};

TEST_F(ClockTest, OffsetInForceAtAnInstant) {
    const OffsetCase cases[] = {
        {"UTC", 1'705'320'000, 0},
        {"Asia/Shanghai", 1'705'320'000, 8 * 3600}, // 2024-01-15 12:00 UTC
        {"Asia/Shanghai", 1'721'044'800, 8 * 3600}, // 2024-07-15 12:00 UTC
        {"Asia/Kolkata", 1'705'320'000, 5 * 3600 + 1800},
        {"Europe/Berlin", 1'705'320'000, 3600},
        {"Europe/Berlin", 1'721'044'800, 2 * 3600},
        // Summer time starts at 2024-03-31 01:00 UTC and ends at 2024-10-27 01:00 UTC.
        {"Europe/Berlin", 1'711'846'799, 3600},
        {"Europe/Berlin", 1'711'846'800, 2 * 3600},
        {"Europe/Berlin", 1'729'990'799, 2 * 3600},
        {"Europe/Berlin", 1'729'990'800, 3600},
        {"America/New_York", 1'705'320'000, -5 * 3600},
        {"America/New_York", 1'721'044'800, -4 * 3600},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " at " << c.unixSeconds);
        // The zones are switched without a restore in between, so each call must fully replace the
        // zone set before it.
        ASSERT_TRUE(Clock::setTimeZone(c.zone));
        EXPECT_EQ(Clock::utcOffsetSecondsAt(c.unixSeconds), c.offsetSeconds);
    }
}

TEST_F(ClockTest, LocalTimeIsTheWallClockOfTheZone) {
    // Eight hours after 22:13 UTC is past midnight, so the day must change to the 15th along with
    // the hour becoming 6.
    ASSERT_TRUE(Clock::setTimeZone("Asia/Shanghai"));
    // 2023-11-14 22:13:20.123 UTC.
    EXPECT_EQ(Clock::localTimeAt(1'700'000'000'123), (LocalDateTime{2023, 11, 15, 6, 13, 20, 123, 8 * 3600}));

    ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
    EXPECT_EQ(Clock::localTimeAt(1'721'044'800'000), (LocalDateTime{2024, 7, 15, 14, 0, 0, 0, 2 * 3600}));

    ASSERT_TRUE(Clock::setTimeZone("UTC"));
    // One millisecond before the epoch needs rounding down: second -1 and millisecond 999.
    // Division that truncates towards zero would give second 0 and a negative millisecond.
    EXPECT_EQ(Clock::localTimeAt(-1), (LocalDateTime{1969, 12, 31, 23, 59, 59, 999, 0}));
}

TEST_F(ClockTest, FixedAndShiftedNow) {
    Clock::setFixedNow(1'700'000'000'123);
    EXPECT_EQ(Clock::nowUnixMillis(), 1'700'000'000'123);
    ASSERT_TRUE(Clock::setTimeZone("Asia/Shanghai"));
    EXPECT_EQ(Clock::localNow().hour, 6);

    Clock::useSystemNow();
    // The real clock keeps moving, so the shifted reading is checked against readings taken before
    // and after it, each plus the offset of one hour.
    const int64_t before = Clock::nowUnixMillis();
    Clock::setNowOffset(3'600'000);
    const int64_t shifted = Clock::nowUnixMillis();
    Clock::useSystemNow();
    const int64_t after = Clock::nowUnixMillis();
    EXPECT_GE(shifted, before + 3'600'000);
    EXPECT_LE(shifted, after + 3'600'000);
}

TEST_F(ClockTest, UnknownZoneIsRefusedAndChangesNothing) {
    ASSERT_TRUE(Clock::setTimeZone("Asia/Shanghai"));
    // Paths are refused as well as unknown names, even where a zone file might exist at that
    // place.
    for (const char* name : {"Mars/Olympus_Mons", "", "../zoneinfo/UTC", "/usr/share/zoneinfo/UTC"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(Clock::setTimeZone(name));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(Clock::utcOffsetSecondsAt(1'705'320'000), 8 * 3600);
    }
}

TEST_F(ClockTest, RestoreBringsBackTheZoneFromBeforeTheFirstChange) {
    // The null entry stands for TZ being unset. It needs the cast because the list's element type
    // cannot be deduced from a string and a bare nullptr.
    for (const char* original : {"Asia/Kolkata", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(original ? original : "TZ unset");
        if (original) {
            ::setenv("TZ", original, 1);
        } else {
            ::unsetenv("TZ");
        }
        ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
        // With two changes in a row, only the first may save the original; saving again here would
        // make the restore return to Berlin.
        ASSERT_TRUE(Clock::setTimeZone("Asia/Shanghai"));
        Clock::restoreTimeZone();
        const char* restored = std::getenv("TZ");
        if (original) {
            ASSERT_NE(restored, nullptr);
            EXPECT_STREQ(restored, original);
            // Shows that conversions follow the restored zone too, not just the variable.
            EXPECT_EQ(Clock::utcOffsetSecondsAt(1'705'320'000), 5 * 3600 + 1800);
        } else {
            EXPECT_EQ(restored, nullptr);
        }
    }
}

} // namespace
