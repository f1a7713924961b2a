/*
 * Checks two steps on the way to a network time: turning an HTTP status and body into
 * milliseconds, and what NetworkTime hands on when a host supplies such an answer. The second test
 * pins the device clock and time zone and uses the shared NetworkTime instance, so it puts them
 * back at its end.
 */
#include "economy/HttpTime.h"
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// 2024-01-15 10:20:30.400 UTC: the device clock of these tests.
constexpr int64_t deviceMillis = 1'705'314'030'400;

TEST(HttpTime, OnlyAWholeAnswerOfDigitsIsATime) {
    struct Case {
        int status;
        std::string_view body;
        std::optional<int64_t> time;
    };
    // A single line end after the digits is accepted, a second one is not. The last row fits 64
    // bits easily but has fourteen digits and is refused.
    const Case cases[] = {
        {200, "1705314030400", 1'705'314'030'400},
        {200, "1705314030400\n", 1'705'314'030'400},
        {200, "1705314030400\r\n", 1'705'314'030'400},
        {200, "0", 0}, // a time, but one NetworkTime refuses
        {503, "1705314030400", std::nullopt},
        {200, "", std::nullopt},
        {200, "\n", std::nullopt},
        {200, "-1705314030400", std::nullopt},
        {200, " 1705314030400", std::nullopt},
        {200, "1705314030.400", std::nullopt},
        {200, "1705314030400\n\n", std::nullopt},
        {200, "<html>Not Found</html>", std::nullopt},
        {200, "99999999999999999999", std::nullopt},
        {200, "12345678901234", std::nullopt},
    };
    for (const Case& c : cases) {
        const DeviceResult<int64_t> time = HttpTime::parseReply(c.status, c.body);
        if (c.time) {
            ASSERT_TRUE(time.ok()) << c.body;
            EXPECT_EQ(time.value(), *c.time) << c.body;
        } else {
            EXPECT_FALSE(time.ok()) << c.status << " " << c.body;
        }
    }
}

// A host's own source takes the same rules as an SNTP reply: a failure or a
// time far from the device clock gives the device clock, a good one is taken.
TEST(HttpTime, AnswersFromAHostSourceFollowTheNetworkTimeRules) {
    ASSERT_TRUE(Clock::setTimeZone("UTC"));
    Clock::setFixedNow(deviceMillis);
    NetworkTime& client = NetworkTime::GetInstance();
    client.forgetTakenTime();
    struct Case {
        DeviceResult<int64_t> answer;
        int64_t expected;
    };
    const int64_t twoMinutesLater = deviceMillis + 120'000;
    // The answers are two minutes ahead, a failure, zero and 400 days ahead. What the first one
    // gave is not forgotten between rows, so the others also show that a refused answer falls back
    // to the device clock and not to the time taken before.
    const Case cases[] = {
        {twoMinutesLater, twoMinutesLater},
        {DeviceError{"offline"}, deviceMillis},
        {int64_t{0}, deviceMillis},
        {deviceMillis + 400LL * 24 * 3600 * 1000, deviceMillis},
    };
    for (const Case& c : cases) {
        int calls = 0;
        client.setUtcSource([&](const NetworkTime::UtcAnswer& answer) { answer(c.answer); });
        std::optional<LocalDateTime> got;
        client.GetNetworkTimeAsync([&](const LocalDateTime& time) {
            got = time;
            ++calls;
        });
        // The source answers inside the call, so the callback has already run here, exactly once.
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(got);
        EXPECT_EQ(TimeUtil::unixMillis(*got), c.expected);
    }
    // The source refers to the loop's variables, so it must not stay installed after the loop.
    client.setUtcSource({});
    client.forgetTakenTime();
    Clock::useSystemNow();
    Clock::restoreTimeZone();
}

} // namespace
