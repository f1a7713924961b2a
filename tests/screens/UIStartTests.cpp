/*
 * Drives the loading screen frame by frame and checks how published percentages become bar
 * movement and, in the end, one LOAD_COMPLETE event. Percentages travel as LOAD_PERCENT events
 * through the EventBus singleton, the screen moves its bar on later steps, and a recorder in the
 * fixture notes the game time of each completion. A percentage has to be published after the
 * screen's first frame to be seen, which is why most tests open it through a helper that also runs
 * that frame. Closing clears the recorded times, so several cases can share one fixture.
 */
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "engine/core/EventBus.h"
#include "engine/core/Time.h"
#include "engine/device/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/UIStart.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/UiSettings.h"

#include <cmath>
#include <map>

namespace {

// The lateness allowed to the completion event on top of its 0.2 s delay: one frame at thirty a
// second.
constexpr double frame = 1.0 / 30;

// Every LOAD_COMPLETE, with the game time it came at.
class CompleteRecorder {
public:
    // The bus is given this object's own address, so the recorder has to stay where it was built
    // until the destructor takes the listener off again.
    CompleteRecorder() {
        EventBus::instance().add(MyEvent::LOAD_COMPLETE, this, &CompleteRecorder::onComplete);
    }
    ~CompleteRecorder() { EventBus::instance().removeAll(this); }
    void onComplete(int, const Args& args) {
        EXPECT_TRUE(args.empty());
        times.push_back(Time::time());
    }
    std::vector<double> times;
};

class UIStartTest : public WindowScene {
protected:
    // The mail test installs a lambda that refers to a vector local to its body. Resetting the
    // recorder here keeps that reference from outliving the vector.
    void TearDown() override { UrlOpener::setRecorder({}); }

    // Opens the loading screen and runs its first frame, as start-up does.
    void open() {
        screen = UIManager::OpenUI<UIStart>();
        ASSERT_TRUE(screen);
        step();
    }
    // The step lets the close run its course before the times are cleared, so the next case in a
    // loop counts its completions from zero.
    void close() {
        UIManager::CloseUI<UIStart>();
        step();
        complete.times.clear();
    }

    static void publish(int32_t percent) { EventBus::instance().send(MyEvent::LOAD_PERCENT, Args{percent}); }

    // The bar's text and width agree with its value.
    void expectBarShows(int32_t percent) const {
        EXPECT_EQ(screen->percentText->text(), std::to_string(percent) + "%");
        // The width is cut to a whole number, not rounded: with the full width of 770 expected
        // further down, 33 percent gives 254.1 and so 254.
        EXPECT_EQ(RectTransform::of(screen->loadingBar->node())->size().x,
                  std::trunc(static_cast<float>(percent) / 100.0f * static_cast<float>(UIStart::maxLen)));
    }

    CompleteRecorder complete;
    Ref<UIStart> screen;
};

TEST_F(UIStartTest, TheBarClimbsTowardsTheLatestPercentageAtMostTwoPointsAFrame) {
    struct Case {
        const char* name;
        // Percentages published before the frame of that index.
        std::map<int, std::vector<int32_t>> published;
        int frames;
        int32_t finalPercent;
        bool completes;
    };
    // In the last case the target runs ahead to 31, but ten frames at two points each bring the
    // bar to 20 at most. In the second, 60 is reached by frame 40, so the lower 30 finds the bar
    // above its target and must not pull it down.
    const Case cases[] = {
        {"start-up's percentages",
         {{3, {50}}, {6, {60}}, {9, {70}}, {12, {80}}, {15, {99}}, {18, {100}}},
         60,
         100,
         true},
        {"a lower percentage leaves the bar where it is", {{0, {60}}, {40, {30}}, {50, {70}}}, 60, 70, false},
        {"above 100 stops at 100", {{0, {99}}, {60, {250}}}, 70, 100, true},
        {"100 never published", {{0, {99}}}, 900, 99, false},
        {"faster than the bar", {{0, {10}}, {1, {12, 20}}, {2, {30}}, {3, {31}}}, 10, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        int32_t shown = screen->currentPercent;
        int32_t target = 0;
        for (int i = 0; i < c.frames; ++i) {
            if (const auto due = c.published.find(i); due != c.published.end())
                for (const int32_t percent : due->second) {
                    publish(percent);
                    target = percent;
                }
            step();
            const int32_t now = screen->currentPercent;
            ASSERT_GE(now, shown) << "the bar moved back at frame " << i;
            ASSERT_LE(now - shown, 2) << "frame " << i;
            // The upper bound holds for a moving bar alone. After a lower percentage the bar rests
            // above the target, for example at 60 with a target of 30, and that is allowed.
            if (now != shown) {
                ASSERT_LE(now, std::min(target, 100)) << "overshot at frame " << i;
                expectBarShows(now);
            }
            shown = now;
        }
        EXPECT_EQ(shown, c.finalPercent);
        // The target keeps the last published value unclamped: after 250 it stays 250 while the
        // bar stops at 100.
        EXPECT_EQ(screen->targetPercent, target);
        EXPECT_EQ(complete.times.size(), c.completes ? 1u : 0u);
        close();
    }
}

TEST_F(UIStartTest, LoadCompleteComesOnceTwoTenthsOfASecondAfterTheBarIsFull) {
    open();
    publish(100);
    // Negative means the bar has not been seen full yet, so the loop keeps the first such time and
    // ignores later frames. Filling takes at least 50 of the 120 frames; the rest leave room for
    // the delay and for a second event to show up.
    double fullAt = -1;
    for (int i = 0; i < 120; ++i) {
        step();
        if (fullAt < 0 && screen->currentPercent == 100)
            fullAt = Time::time();
    }
    ASSERT_GE(fullAt, 0);
    expectBarShows(100);
    EXPECT_EQ(RectTransform::of(screen->loadingBar->node())->size().x, 770.0f);
    ASSERT_EQ(complete.times.size(), 1u);
    EXPECT_GE(complete.times[0] - fullAt, 0.2 - 1e-6);
    EXPECT_LE(complete.times[0] - fullAt, 0.2 + frame + 1e-6);
}

TEST_F(UIStartTest, APercentagePublishedBeforeTheFirstFrameIsNotSeen) {
    screen = UIManager::OpenUI<UIStart>();
    // Sent between opening and the first step, so it must leave no trace. The 50 sent later needs
    // 25 frames at two points each, within the 30 that follow.
    publish(40);
    step(30);
    EXPECT_EQ(screen->currentPercent, 0);
    EXPECT_EQ(screen->percentText->text(), "0%") << "the template's text until the bar first moves";
    EXPECT_EQ(screen->ver->text(), IGlobal::appVer);
    publish(50);
    step(30);
    EXPECT_EQ(screen->currentPercent, 50);
    EXPECT_TRUE(log.contains(LogLevel::Info, "OnPercentChange(50)"));
}

TEST_F(UIStartTest, TheFeedbackButtonOpensASupportMailWhileLoading) {
    std::vector<std::string> opened;
    UrlOpener::setRecorder([&](const std::string& url) { opened.push_back(url); });
    open();
    publish(60);
    step(5);
    tap(screen->btn_feedback.get());
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // and whatever follows the subject is left open.
    EXPECT_EQ(opened[0].rfind(std::string("mailto:") + UiSettings::supportEmail +
                                  "?subject=Meet%20a%20problem%20about%20velnor",
                              0),
              0u)
        << opened[0];
    EXPECT_TRUE(log.contains(LogLevel::Info, "点击了按钮btn_feedback"));
    // Five frames move the bar ten points at most, so the tap fell well before 60.
    EXPECT_LT(screen->currentPercent, 60) << "still loading";
}

TEST_F(UIStartTest, AClosedScreenNoLongerListens) {
    open();
    close();
    EXPECT_FALSE(screen);
    // Earlier OnPercentChange lines are dropped, so a match below could come from the closed
    // screen alone.
    log.clear();
    publish(80);
    step();
    EXPECT_FALSE(log.contains(LogLevel::Info, "OnPercentChange"));
}

} // namespace
