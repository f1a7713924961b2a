/*
 * Pins three helpers that turn plain values into what the player meets: countdown text, colours
 * and mail links. The first two are checked through their return values alone. The mail test has
 * to watch side effects, so it records the opened URLs and captures the log.
 */
#include "economy/CToolsUtil.h"
#include "engine/core/LogCapture.h"
#include "engine/device/UrlOpener.h"

#include <gtest/gtest.h>

namespace {

TEST(CToolsUtilTest, CountdownTextIsHoursMinutesSeconds) {
    // Negative time is clamped to zero. 7199 is 3600 + 59 * 60 + 59, the last second before two
    // hours.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},    {-5, "00:00:00"},     {59, "00:00:59"},     {3600, "01:00:00"},
        {7199, "01:59:59"}, {86'399, "23:59:59"}, {90'061, "01:01:01"}, // one day, one hour, one minute and
                                                                        // one second wrap at 24 hours
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(CToolsUtil::GetTimeStr4(seconds), text) << seconds;
    }
}

TEST(CToolsUtilTest, ColoursAreOpaqueAndIgnoreTheTopByte) {
    EXPECT_EQ(CToolsUtil::parseColorWithoutAlpha(0xFFFFFF), Color::white());
    EXPECT_EQ(CToolsUtil::parseColorWithoutAlpha(0), Color::black());
    EXPECT_EQ(CToolsUtil::parseColorWithoutAlpha(0x12FF0000), Color(1, 0, 0, 1));
    // Channels are divided by 255: 0x33 is 51, giving 0.2, and 0xCC is 204, giving 0.8.
    EXPECT_EQ(CToolsUtil::parseColorWithoutAlpha(0x3366CC), Color(0.2f, 0.4f, 0.8f, 1));
}

TEST(CToolsUtilTest, EmailOpensAnEscapedMailtoUri) {
    std::vector<std::string> opened;
    UrlOpener::setRecorder([&](const std::string& url) { opened.push_back(url); });
    const LogCapture log;

    CToolsUtil::GotoEmail("support@velnor.example", "Meet a problem about velnor", "");
    // The "?" and "=" in the address are escaped so that it cannot add a cc field, and "&" so that
    // the body stays one field.
    CToolsUtil::GotoEmail("writer@velnor.example?cc=x@y", "To be a writer", "a&b=c 读");

    // The recorder refers to the local vector, so it is removed before that goes out of scope.
    UrlOpener::setRecorder({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "mailto:support@velnor.example?subject=Meet%20a%20problem%20about%20velnor&body=");
    EXPECT_EQ(opened[1], "mailto:writer@velnor.example%3Fcc%3Dx@y?subject=To%20be%20a%20writer"
                         "&body=a%26b%3Dc%20%E8%AF%BB");
    EXPECT_TRUE(log.contains(LogLevel::Info, "Tomail: " + opened[0]));
}

} // namespace
