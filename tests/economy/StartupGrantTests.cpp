/*
 * Launches the whole start-up on an engine stepped by hand and checks the daily free tickets and
 * the countdown to midnight. A test stores an encrypted save, loads the Start scene, and ticks
 * until the log shows that a time has reached the timer; it then reads back the save or the
 * countdown events. Two clocks are involved: ticks advance engine time, while the pinned device
 * clock gives the date and stands still until a test moves it. The save must be stored before the
 * scene is loaded.
 */
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "startup/StartupScenes.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/EventRecorder.h"
#include "tests/economy/SntpResponder.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"

#include <chrono>
#include <thread>

namespace {

constexpr double frame = 1.0 / 30;

// The whole start-up on the stepping engine, with a save put in place before
// launch. Network time comes from the pinned device clock: the client asks a
// loopback port where nothing listens.
class StartupTimerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Clock::setTimeZone("Etc/GMT-8"));
        setNow(LocalDateTime{2024, 1, 15, 9, 30});
        NetworkTime::GetInstance().setServerOverride("127.0.0.1");
        NetworkTime::GetInstance().setPort(SntpResponder::closedPort());
        // Answers the app's request for device information at once with a fixed id, in place of a
        // real host.
        m_host.answers["getDeviceInfo"] = [](const HostArgs&) {
            sendToReceiver("device", R"({"uuid":"u-1"})");
        };
    }
    void TearDown() override {
        NetworkTime::GetInstance().setServerOverride(std::nullopt);
        NetworkTime::GetInstance().setPort(SntpClient::defaultPort);
        Clock::useSystemNow();
        Clock::restoreTimeZone();
    }

    static void setNow(const LocalDateTime& local) {
        Clock::setFixedNow(TimeUtil::unixMillis(TimeUtil::fromWallMillis(TimeUtil::wallMillis(local))));
    }
    static void storeSave(const std::string& document) {
        ASSERT_TRUE(Preferences::instance()
                        ->setString(LocalSaveManager::saveKey, CToolsAes::AesEncrypt(document).value())
                        .ok());
    }

    // Steps frames until the timer has taken one more time than it had.
    void stepUntilTimeTaken(Engine& engine) {
        const int before = timesTaken();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (timesTaken() == before && std::chrono::steady_clock::now() < deadline) {
            engine.tick(frame);
            std::this_thread::yield();
        }
        ASSERT_GT(timesTaken(), before) << "the network time never reached the timer";
    }
    // Counts log lines that start with the text for "network time=". The capture lasts for the
    // whole test, so the count only grows and callers compare it with an earlier value.
    int timesTaken() const {
        int count = 0;
        for (const LogCapture::Line& line : m_log.lines()) {
            count += line.text.starts_with("网络时间=") ? 1 : 0;
        }
        return count;
    }
    static void stepSeconds(Engine& engine, int seconds) {
        for (int i = 0; i < seconds * 30; ++i) {
            engine.tick(frame);
        }
    }
    // Coming back from the background is what makes the app ask for the time again.
    static void resume(Engine& engine) {
        engine.setApplicationPaused(true);
        engine.setApplicationPaused(false);
    }
    static std::vector<int64_t> timerValues(const EventRecorder& recorder) {
        std::vector<int64_t> values;
        for (const Args& args : recorder.calls()) {
            // The cast is exact: an event whose first argument is not an int64_t throws here.
            values.push_back(std::any_cast<int64_t>(args.at(0)));
        }
        return values;
    }

    AppTestState m_state;
    const LogCapture m_log;
    FakeHost m_host;
};

TEST_F(StartupTimerTest, SaveWhoseLastGrantWasYesterdayGetsTheDaysTickets) {
    const int64_t yesterday = TimeUtil::DateTimeToSecond(LocalDateTime{2024, 1, 14});
    storeSave(fmt::format(
        R"({{"userData":{{"recharge":10,"takeFreeTicket":16,"consumeTicket":4,"takeFreeTicketTime":{}}}}})",
        yesterday));
    {
        // The inner scope destroys the engine before the save is read back.
        Engine engine;
        registerStartupScenes(engine.scenes());
        engine.scenes().loadScene("Start");
        stepUntilTimeTaken(engine);
    }

    const TempFolder folder;
    // Decrypts the stored text with OpenSSL and not with the app's own code, so an error shared by
    // its encryption and decryption would show.
    const std::optional<std::string> plain =
        runOpenSsl(folder, "-d", Preferences::instance()->getString(LocalSaveManager::saveKey));
    ASSERT_TRUE(plain);
    const LocalSaveManager::Document document = LocalSaveManager::Document::parse(*plain);
    EXPECT_EQ(document["userData"]["recharge"], 10);
    // The day's grant adds 8 to the 16 stored.
    EXPECT_EQ(document["userData"]["takeFreeTicket"], 24);
    EXPECT_EQ(document["userData"]["consumeTicket"], 4);
    // The grant is recorded as the start of 15 January and not as 09:30, the moment it was given.
    EXPECT_EQ(document["userData"]["takeFreeTicketTime"], yesterday + TimeUtil::secondsPerDay);
    // 10 recharged + 24 free - 4 consumed = 30.
    EXPECT_EQ(UserData::getTicket(), 30);
    // The host's SDKs are absent here; only the save and the timer must be free of errors.
    for (const LogCapture::Line& line : m_log.lines()) {
        EXPECT_FALSE(line.level >= LogLevel::Error &&
                     (line.text.starts_with("LocalSaveManager") || line.text.starts_with("TimeTaskManager")))
            << line.text;
    }
}

TEST_F(StartupTimerTest, ResumeRestartsTheCountdownOnFreshTimeAndRunsOnlyOne) {
    const int64_t today = TimeUtil::DateTimeToSecond(LocalDateTime{2024, 1, 15});
    // The last grant is already today's, so start-up adds no tickets and the 8 stay as they are.
    storeSave(fmt::format(R"({{"userData":{{"takeFreeTicket":8,"takeFreeTicketTime":{}}}}})", today));
    Engine engine;
    registerStartupScenes(engine.scenes());
    engine.scenes().loadScene("Start");
    stepUntilTimeTaken(engine);
    // Attached only after the first time was taken, so the value sent at that moment is not
    // recorded.
    const EventRecorder countdown(MyEvent::UPDATE_TIMER);
    stepSeconds(engine, 2);
    // From 09:30 to midnight is 52200 seconds. The countdown had reached 52199 when recording
    // began, and two seconds of frames give the next two values.
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{52198, 52197}));

    // An hour in the background: engine time stood still, the clock did not.
    setNow(LocalDateTime{2024, 1, 15, 10, 30});
    resume(engine);
    stepUntilTimeTaken(engine);
    stepSeconds(engine, 1);
    // At 10:30 there are 48600 seconds left: 48599 comes as the new time is taken, and 48598 one
    // second of frames later.
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{52198, 52197, 48599, 48598}));

    // A second resume replaces the countdown; one value a second, not two.
    setNow(LocalDateTime{2024, 1, 15, 10, 30, 5});
    resume(engine);
    stepUntilTimeTaken(engine);
    stepSeconds(engine, 2);
    // At 10:30:05 there are 48595 seconds left, so the values go on from 48594. A countdown left
    // over from the first resume would mix in further values, starting with 48597.
    EXPECT_EQ(timerValues(countdown),
              (std::vector<int64_t>{52198, 52197, 48599, 48598, 48594, 48593, 48592}));
    EXPECT_EQ(UserData::getTicket(), 8) << "a resume grants nothing by itself";
    // One for the launch and one for each of the two resumes.
    EXPECT_EQ(timesTaken(), 3);
}

} // namespace
