/*
 * Runs the app's start-up twice, once with a host that answers the request for an identifier at
 * once and once with one that never answers, and checks how far it gets in thirty seconds of game
 * time. The host and both SDKs are made current before the Start scene loads.
 */
#include "core/IGlobal.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/LogCapture.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/DesktopSocialLoginSdk.h"
#include "platform/host/HostState.h"
#include "platform/host/SpoolAttributionSdk.h"
#include "startup/Runner.h"
#include "startup/StartupScenes.h"
#include "tests/platform/AppTestState.h"

#include <gtest/gtest.h>

namespace {

// Counts lines equal to the whole text, not lines containing it; each comparison adds 0 or 1.
int countLines(const LogCapture& log, std::string_view text) {
    int count = 0;
    for (const auto& line : log.lines())
        count += line.text == text;
    return count;
}

// The start-up of `velnor` on the desktop host, with a fresh data folder.
TEST(DesktopStartupTest, GetsTheIdentifierAndLoadsOrStallsWhenItIsWithheld) {
    // A delay of 0.0 answers without waiting; an empty optional withholds the answer.
    for (const std::optional<double> delay : {std::optional<double>(0.0), std::optional<double>()}) {
        SCOPED_TRACE(delay ? "answered" : "withheld");
        AppTestState state;
        LogCapture log;
        Engine engine;
        auto hostState = HostState::open(state.folder());
        ASSERT_TRUE(hostState.ok());
        DesktopHost host(engine, hostState.value(), {HostLocale::fromName("en_GB"), delay, {}, {}});
        DesktopSocialLoginSdk sdk(engine);
        SpoolAttributionSdk attribution(state.folder() / SpoolAttributionSdk::spoolFileName);
        HostActivity::setCurrentActivity(&host);
        SocialLoginSdk::setCurrent(&sdk);
        AttributionSdk::setCurrent(&attribution);
        registerStartupScenes(engine.scenes());
        engine.scenes().loadScene("Start");
        // 900 frames, enough for the wait to reach its limit.
        SteppingDriver(engine, 1.0 / 30).runFor(30.0);

        if (delay) {
            EXPECT_EQ(IGlobal::uuid, hostState.value().uuid());
            EXPECT_TRUE(Runner::instance()->haveEnterGame);
            EXPECT_TRUE(sdk.isInitialized());
            ASSERT_FALSE(host.storeCalls().empty());
            EXPECT_EQ(host.storeCalls().front().method, "InitSku");
            for (const auto& line : log.lines())
                EXPECT_LT(line.level, LogLevel::Error) << line.text;
        } else {
            // One line is logged per second waited, up to the limit; the game is not entered and
            // the store is never called.
            EXPECT_EQ(countLines(log, "等待获取UUID"), Runner::maxUUIDWaitSeconds);
            EXPECT_FALSE(Runner::instance()->haveEnterGame);
            EXPECT_TRUE(host.storeCalls().empty());
        }
        // The objects are locals of this round, so these pointers are cleared before they are
        // destroyed.
        HostActivity::setCurrentActivity(nullptr);
        AttributionSdk::setCurrent(nullptr);
    }
}

} // namespace
