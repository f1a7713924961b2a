/*
 * Runs the start-up sequence on a stepped engine with a fake host: the wait for the device
 * identifier, the seven load stages, the change to the hall scene and the log filter. The host's
 * answer goes through sendToReceiver, the runner then publishes LOAD_PERCENT stage by stage, and a
 * recorder keeps values and times for comparison. Scenes must be registered before "Start" is
 * loaded, and the identifier has to arrive within the twenty-second wait or no stage runs at all.
 */
#include "core/BookManager.h"
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "engine/core/Engine.h"
#include "engine/core/EventBus.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "platform/PayManager.h"
#include "screens/UIStart.h"
#include "startup/Runner.h"
#include "startup/StartupScenes.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"
#include "ui/framework/UIManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The step handed to the driver, and the unit in which the tests allow for lateness.
constexpr double frame = 1.0 / 30;

// Every LOAD_PERCENT published, with the game time it came at.
class PercentRecorder {
public:
    PercentRecorder() { EventBus::instance().add(MyEvent::LOAD_PERCENT, this, &PercentRecorder::onPercent); }
    ~PercentRecorder() { EventBus::instance().removeAll(this); }

    void onPercent(int, const Args& args) {
        // The cast throws unless the argument is exactly an int32_t, and at() throws if there is
        // none, so an event of the wrong shape cannot be recorded unnoticed.
        percents.push_back(std::any_cast<int32_t>(args.at(0)));
        times.push_back(Time::time());
    }

    std::vector<int32_t> percents;
    std::vector<double> times;
};

// The load stages in order: save, atlas, price list, catalogue, ledger, preferences, timer.
const std::vector<int32_t> kStagePercents{40, 50, 60, 70, 80, 99, 100};

int countLines(const LogCapture& log, std::string_view text) {
    int count = 0;
    for (const auto& line : log.lines())
        count += line.text == text;
    return count;
}

class RunnerTest : public ::testing::Test {
protected:
    // The host answers the device request at once; the identifier is taken at the second check.
    void SetUp() override {
        // Set before the scene loads, so the answer is ready whenever the runner asks.
        m_host.answers["getDeviceInfo"] = [](const HostArgs&) {
            sendToReceiver("device", nlohmann::json{{"uuid", "u-1"}}.dump());
        };
        registerStartupScenes(m_engine.scenes());
        m_engine.scenes().loadScene("Start");
    }
    void run(double seconds, const std::function<bool()>& stop = {}) {
        SteppingDriver(m_engine, frame).runFor(seconds, stop);
    }
    Runner& runner() { return *Runner::instance(); }

    // Members are destroyed in reverse order, so the engine and its nodes go first, while the
    // recorder, log, host and state they may still use exist.
    AppTestState m_state;
    FakeHost m_host;
    LogCapture m_log;
    PercentRecorder m_recorder;
    Engine m_engine;
};

struct TimingCase {
    const char* name;
    // Game time at which the host sends the identifier; none: it is there before the first frame.
    std::optional<double> sendAt;
    std::string uuid;
    int minWaits;
    int maxWaits;
    bool proceeds;
};

TEST(RunnerWaitTest, IdentifierWaitTiming) {
    // A waiting line is logged about once a second, beginning with the first check, and twenty is
    // the limit. At 19.5 s all twenty have been logged but the wait is still on, so start-up
    // proceeds; at 20.5 s it has ended. At 10 s the identifier meets a line that is just due,
    // hence 10 or 11.
    const TimingCase cases[] = {
        {"present at the first check", std::nullopt, "u-1", 0, 0, true},
        {"arrives in the first frames", 0.05, "u-1", 1, 1, true},
        {"arrives after 10 s", 10.0, "u-1", 10, 11, true},
        {"arrives after the 20th line, within 20 s", 19.5, "u-1", 20, 20, true},
        {"the empty string counts as missing", 0.0, "", 20, 20, false},
        {"arrives after 20 s", 20.5, "u-1", 20, 20, false},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppTestState state;
        FakeHost host;
        LogCapture log;
        PercentRecorder recorder;
        Engine engine;
        registerStartupScenes(engine.scenes());
        engine.scenes().loadScene("Start");
        if (!c.sendAt)
            IGlobal::uuid = c.uuid;
        SteppingDriver driver(engine, frame);
        driver.step();
        EXPECT_EQ(host.methods(), std::vector<std::string>{"getDeviceInfo"});
        if (!c.sendAt) {
            EXPECT_EQ(recorder.percents.size(), 1u) << "the first stage runs in the first frame";
        }
        if (c.sendAt) {
            // sendAt is an absolute game time, so the time already run is subtracted. For the case
            // at 0.0 the result is zero or less.
            driver.runFor(*c.sendAt - Time::time());
            sendToReceiver("device", nlohmann::json{{"uuid", c.uuid}}.dump());
        }
        // Up to 40 s in total, well past the limit, so a start-up that resumed after giving up
        // would be caught.
        driver.runFor(40.0 - Time::time());

        const int waits = countLines(log, "等待获取UUID");
        EXPECT_GE(waits, c.minWaits);
        EXPECT_LE(waits, c.maxWaits);
        EXPECT_EQ(Runner::instance()->waitUUIDTime, waits);
        EXPECT_EQ(countLines(log, "获取到了UUID"), c.proceeds ? 1 : 0);
        // All seven stages or none: a wait that fails must not leave a partial load behind.
        EXPECT_EQ(recorder.percents, c.proceeds ? kStagePercents : std::vector<int32_t>{});
        EXPECT_EQ(Runner::instance()->haveEnterGame, c.proceeds);
        if (c.proceeds && c.sendAt) {
            ASSERT_FALSE(recorder.times.empty());
            EXPECT_LE(recorder.times.front(), *c.sendAt + 2 * frame) << "start-up goes on at the next frame";
        }
        if (!c.proceeds && !c.uuid.empty()) {
            EXPECT_EQ(IGlobal::uuid, c.uuid) << "the identifier arrived but start-up had given up";
        }
    }
}

TEST_F(RunnerTest, LoadStagesRunInOrderATenthOfASecondApart) {
    // Stops at the first percentage, so the pause that follows falls between two stages, before
    // the game has been entered.
    run(5.0, [this] { return !m_recorder.percents.empty(); });
    ASSERT_EQ(m_recorder.percents.size(), 1u);
    m_engine.setApplicationPaused(true);
    m_engine.setApplicationPaused(false);
    EXPECT_FALSE(runner().haveEnterGame);
    run(1.0);

    EXPECT_EQ(m_recorder.percents, kStagePercents);
    for (size_t i = 1; i < m_recorder.times.size(); ++i) {
        const double gap = m_recorder.times[i] - m_recorder.times[i - 1];
        // The small allowance absorbs rounding in sums of thirtieths; the upper bound leaves two
        // frames for a stage to be noticed.
        EXPECT_GE(gap, 0.1 - 1e-9);
        EXPECT_LT(gap, 0.1 + 2 * frame);
    }
    EXPECT_TRUE(runner().haveEnterGame);
    EXPECT_FALSE(BookManager::books.empty());
    EXPECT_FALSE(PayManager::shopItemList.empty());
    EXPECT_EQ(m_host.methods(), (std::vector<std::string>{"getDeviceInfo", "InitSku"}));

    m_engine.setApplicationPaused(true);
    m_engine.setApplicationPaused(false);
    // Two of each: one pause came during loading and one after it, and both must be logged.
    EXPECT_EQ(countLines(m_log, "OnApplicationPauseTrue"), 2);
    EXPECT_EQ(countLines(m_log, "OnApplicationPauseFalse"), 2);
}

TEST_F(RunnerTest, LoadCompleteChangesToTheHallSceneAndStopsWithTheRunner) {
    // The loading screen announces load-complete by itself once its bar is full.
    run(3.0);
    EXPECT_EQ(countLines(m_log, "OnLoadComplete"), 1);
    // The scene change is looked for one frame after the event has been handled.
    run(frame);
    EXPECT_EQ(m_engine.scenes().activeSceneName(), "Hall");
    ASSERT_TRUE(Runner::hasInstance()) << "the runner survives the scene change";
    EXPECT_EQ(UIManager::GetWindow<UIStart>(), nullptr);
    EXPECT_FALSE(m_log.contains(LogLevel::Error, "未找到")) << "the hall opened";

    sendToReceiver("cdnIP", "10.1.2.3");
    run(frame);
    EXPECT_TRUE(m_log.contains(LogLevel::Info, "获取到手机解析的CDN_IP是10.1.2.3"))
        << "the receiver survives too";

    // With the runner gone, an event sent by hand must find no handler, so the count stays at the
    // one from start-up.
    Node::destroy(runner().node());
    run(frame);
    EventBus::instance().send(MyEvent::LOAD_COMPLETE, Args{});
    EXPECT_EQ(countLines(m_log, "OnLoadComplete"), 1);
}

TEST(RunnerLogFilterTest, ProjectTypeTwoKeepsOnlyErrors) {
    for (const auto& [projectType, filter] :
         {std::pair{2, LogFilter::ErrorsOnly}, std::pair{1, LogFilter::All}}) {
        SCOPED_TRACE(projectType);
        AppTestState state;
        FakeHost host;
        Engine engine;
        // Set before the scene loads, because the filter is read right after loadScene() without a
        // single step in between.
        IGlobal::projectType = projectType;
        registerStartupScenes(engine.scenes());
        engine.scenes().loadScene("Start");
        EXPECT_EQ(EngineLog::filter(), filter);
    }
}

} // namespace
