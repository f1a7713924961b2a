#include "core/IGlobal.h"
#include "core/startup/StartupScenes.h"
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/SntpResponder.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"

#include <chrono>
#include <thread>

namespace {

// The whole start-up on the stepping engine, from a save put in place before
// launch to the save the free-ticket grant leaves behind.
TEST(StartupGrantTest, SaveWhoseLastGrantWasYesterdayGetsTheDaysTickets) {
    AppTestState state;
    const LogCapture log;
    ASSERT_TRUE(Clock::setTimeZone("Etc/GMT-8"));
    const LocalDateTime now{2024, 1, 15, 9, 30};
    Clock::setFixedNow(TimeUtil::unixMillis(TimeUtil::fromWallMillis(TimeUtil::wallMillis(now))));
    NetworkTime::GetInstance().setServerOverride("127.0.0.1");
    NetworkTime::GetInstance().setPort(SntpResponder::closedPort());
    const int64_t yesterday = TimeUtil::DateTimeToSecond(LocalDateTime{2024, 1, 14});
    const std::string saved = fmt::format(
        R"({{"userData":{{"recharge":10,"takeFreeTicket":16,"consumeTicket":4,"takeFreeTicketTime":{}}}}})",
        yesterday);
    ASSERT_TRUE(Preferences::instance()
                    ->setString(LocalSaveManager::saveKey, CToolsAes::AesEncrypt(saved).value())
                    .ok());
    FakeHost host;
    host.answers["getDeviceInfo"] = [](const HostArgs&) { sendToReceiver("device", R"({"uuid":"u-1"})"); };

    {
        Engine engine;
        registerStartupScenes(engine.scenes());
        engine.scenes().loadScene("Start");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!log.contains(LogLevel::Info, "还需要等") && std::chrono::steady_clock::now() < deadline) {
            engine.tick(1.0 / 30);
            std::this_thread::yield();
        }
    }
    NetworkTime::GetInstance().setServerOverride(std::nullopt);
    NetworkTime::GetInstance().setPort(SntpClient::defaultPort);
    Clock::useSystemNow();
    Clock::restoreTimeZone();

    const TempFolder folder;
    const std::optional<std::string> plain =
        runOpenSsl(folder, "-d", Preferences::instance()->getString(LocalSaveManager::saveKey));
    ASSERT_TRUE(plain);
    const LocalSaveManager::Document document = LocalSaveManager::Document::parse(*plain);
    EXPECT_EQ(document["userData"]["recharge"], 10);
    EXPECT_EQ(document["userData"]["takeFreeTicket"], 24);
    EXPECT_EQ(document["userData"]["consumeTicket"], 4);
    EXPECT_EQ(document["userData"]["takeFreeTicketTime"], yesterday + TimeUtil::secondsPerDay);
    EXPECT_EQ(UserData::getTicket(), 30);
    // The host's SDKs are absent here; only the save and the timer must be free of errors.
    for (const LogCapture::Line& line : log.lines()) {
        EXPECT_FALSE(line.level >= LogLevel::Error &&
                     (line.text.starts_with("LocalSaveManager") || line.text.starts_with("TimeTaskManager")))
            << line.text;
    }
}

} // namespace
