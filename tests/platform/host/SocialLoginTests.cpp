/*
 * Drives the native login and share calls against a desktop SDK and checks what is logged, counted
 * and called back. The fixture makes its own SDK the current one, so calls on Native end there,
 * and a stepping driver advances the engine by frames of a thirtieth of a second. The SDK answers
 * on a later step, so the tests step the driver between a call and its result.
 */
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "platform/Native.h"
#include "platform/host/DesktopSocialLoginSdk.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"

#include <gtest/gtest.h>

namespace {

constexpr double frame = 1.0 / 30;

class SocialLoginTest : public ::testing::Test {
protected:
    // The current SDK is a plain pointer to a member. The destructor body runs before the members
    // are destroyed, so the pointer is already null when m_sdk goes.
    SocialLoginTest() { SocialLoginSdk::setCurrent(&m_sdk); }
    ~SocialLoginTest() override { SocialLoginSdk::setCurrent(nullptr); }

    AppTestState m_state;
    FakeHost m_host;
    Engine m_engine;
    // Built from m_engine, so it must stay declared after it, as must the driver.
    DesktopSocialLoginSdk m_sdk{m_engine};
    SteppingDriver m_driver{m_engine, frame};
};

TEST_F(SocialLoginTest, InitialisesOnALaterTickThenActivatesAndAsksForTheAppLink) {
    LogCapture log;
    Native::Init();
    EXPECT_FALSE(m_sdk.isInitialized());
    m_driver.step();
    EXPECT_TRUE(m_sdk.isInitialized());
    EXPECT_EQ(m_sdk.activationCount(), 1);
    m_driver.step();
    EXPECT_TRUE(
        log.contains(LogLevel::Info, R"(DeepLinkCallback{"url":"","targetUrl":"","ref":"","error":""})"));

    Native::FBInit();
    EXPECT_EQ(m_sdk.activationCount(), 2) << "an initialised SDK is only activated again";
}

TEST_F(SocialLoginTest, FailedInitialisationIsOnlyLogged) {
    m_sdk.setInitFails(true);
    LogCapture log;
    Native::Init();
    m_driver.step(3);
    EXPECT_FALSE(m_sdk.isInitialized());
    EXPECT_EQ(m_sdk.activationCount(), 0);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Failed to Initialize the Facebook SDK"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "DeepLinkCallback"));
}

TEST_F(SocialLoginTest, GameTimeStandsStillWhileTheSdkCoversTheApp) {
    {
        LogCapture quiet;
        Native::Init();
        m_driver.step();
    }
    const double start = Time::time();
    m_sdk.raiseHide(false);
    // The frames go on while the app is covered, yet the clock must not move at all, hence the
    // exact comparison.
    m_driver.runFor(3.0);
    EXPECT_EQ(Time::time(), start);
    m_sdk.raiseHide(true);
    m_driver.runFor(1.0);
    // The tolerance takes up the rounding of many summed frames of 1/30.
    EXPECT_NEAR(Time::time() - start, 1.0, 1e-6);
}

TEST_F(SocialLoginTest, ShareLinkReportsTheSdkFailure) {
    LogCapture log;
    std::optional<std::pair<bool, std::string>> failed;
    bool succeeded = false;
    Native::ShareLink(
        "https://example.org/book", "Title", "Description", "https://example.org/cover.png",
        [&succeeded](const std::string&) { succeeded = true; },
        [&failed](bool cancelled, const std::string& error) {
            failed = {cancelled, error};
        });
    EXPECT_TRUE(log.contains(
        LogLevel::Info, "ShareLink Facebook: contentURL = https://example.org/book, contentTitle = Title, "
                        "contentDescription = Description, photoURL = https://example.org/cover.png"));
    m_driver.step();
    EXPECT_TRUE(log.contains(LogLevel::Error, "ShareLink Failed"));
    EXPECT_EQ(failed, (std::pair<bool, std::string>{false, "not available on the desktop"}));
    EXPECT_FALSE(succeeded);
}

} // namespace
