/*
 * Checks how notification times become delays, using a clock fixed at one moment in Berlin time.
 * Delays are observed through the log lines the notification object writes, so each check opens a
 * log capture before making the call. Times that are not in the future stay silent, while values
 * out of range produce an error line.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "platform/GameNotification.h"

#include <gtest/gtest.h>

namespace {

// 2026-03-28 21:30:15.250 UTC, 22:30:15 in Berlin (a Saturday before the clocks go forward).
constexpr int64_t kNow = 1774733415250;

// The offset is left at 0 although Berlin is an hour ahead of UTC. The expected delays hold
// because only wall-clock fields are compared.
LocalDateTime wall(int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond = 0) {
    return {2026, 3, day, hour, minute, second, millisecond, 0};
}

class GameNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setTimeZone("Europe/Berlin");
        Clock::setFixedNow(kNow);
    }
    void TearDown() override {
        Clock::useSystemNow();
        Clock::restoreTimeZone();
    }

    // Declared first so that the engine exists when the notification instance is fetched.
    Engine engine;
    GameNotification* notification = GameNotification::instance();
};

struct DelayCase {
    const char* name;
    LocalDateTime target;
    const char* line; // null: nothing logged
};

class NotificationDelayTest : public GameNotificationTest, public ::testing::WithParamInterface<DelayCase> {};

// A target 750 milliseconds ahead is logged as 1 second, not 0, and one equal to now counts as not
// later. The logged 10:30:15 is the current 22:30:15, not the target time.
TEST_P(NotificationDelayTest, LogsTheDelayOfLaterTimesOnly) {
    LogCapture log;
    notification->NotificationMessage("t", "m", GetParam().target, false);
    if (GetParam().line) {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, GetParam().line);
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

// Delays are wall-clock differences in whole seconds; the time is now's, on a 12-hour clock.
INSTANTIATE_TEST_SUITE_P(Cases, NotificationDelayTest,
                         ::testing::Values(DelayCase{"OneHourAhead", wall(28, 23, 30, 15, 250),
                                                     "notification time: 3600\t10:30:15"},
                                           DelayCase{"PartOfASecond", wall(28, 22, 30, 16, 0),
                                                     "notification time: 1\t10:30:15"},
                                           DelayCase{"Equal", wall(28, 22, 30, 15, 250), nullptr},
                                           DelayCase{"Past", wall(27, 9, 0, 0), nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameNotificationTest, ADelayBeyondThirtyTwoBitsIsRefused) {
    LogCapture log;
    // About 2.33 billion seconds ahead, above the signed 32-bit limit of 2147483647.
    notification->NotificationMessage("t", "m", LocalDateTime{2100, 1, 1, 0, 0, 0, 0, 0}, false);
    EXPECT_TRUE(log.contains(LogLevel::Error, "does not fit in 32 bits"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "notification time"));
}

TEST_F(GameNotificationTest, AnHourOutsideTheDayIsRefusedWithAnErrorLine) {
    // Valid hours run from 0 to 23, so -1 and 24 are the nearest values outside. Each round has
    // its own capture, so its count starts at zero.
    for (const int hour : {-1, 24, 1000}) {
        LogCapture log;
        notification->NotificationMessage("t", "m", hour, true);
        EXPECT_EQ(log.count(LogLevel::Error), 1) << hour;
        EXPECT_FALSE(GameNotification::todayAt(hour));
    }
    // Nine o'clock has already passed at 22:30, yet the result stays on the same day instead of
    // moving to the next.
    const auto nine = GameNotification::todayAt(9);
    ASSERT_TRUE(nine);
    // The offset is taken from the result itself, so the comparison covers only the date and time
    // fields.
    EXPECT_EQ(*nine, (LocalDateTime{2026, 3, 28, 9, 0, 0, 0, nine->utcOffsetSeconds}));
}

TEST_F(GameNotificationTest, CancelAllForgetsEveryIdentifier) {
    notification->notificationList = {3, 5};
    notification->CancelAllNotification();
    EXPECT_TRUE(notification->notificationList.empty());
}

} // namespace
