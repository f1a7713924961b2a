/*
 * Checks which components a tick still visits and how long the engine reports it can sleep. The
 * components here differ in which callbacks they override, and a journal filled by the probes
 * shows the order of calls. Each test changes the scene or the clock, runs whole ticks and then
 * reads updatedComponentCount or idleSeconds. A result of 0 means the next frame is needed at
 * once, and infinity means nothing is pending.
 */
#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kTick = 1.0 / 30.0;
constexpr double kForever = std::numeric_limits<double>::infinity();

class Passive : public Component {};

class LateOnly : public Component {
public:
    int lateUpdates = 0;

protected:
    void LateUpdate() override { ++lateUpdates; }
};

// Updated, but only reacts to its own timers.
class Timed : public Component {
public:
    Routine waitSeconds(double seconds) { co_await WaitForSeconds{seconds}; }
    Routine nextFrame() { co_await NextFrame{}; }
    // Overriding Update would by itself keep idleSeconds at 0, as the Probe shows at the end of
    // the timer test. Returning false leaves only the routines to decide.
    bool needsNextFrame() const override { return false; }

protected:
    void Update() override {}
};

struct IdleTest : ::testing::Test {
    // Outlives the engine, whose teardown the probes record.
    std::vector<std::string> journal;
    Engine engine;
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            engine.tick(kTick);
    }
};

TEST_F(IdleTest, ComponentsWithoutOwnCallbacksLeaveTheWalksAndTheOthersKeepTheirOrder) {
    Node* node = Node::create("n");
    auto* first = node->addComponent<Probe>(journal, "a");
    node->addComponent<Passive>();
    auto* late = node->addComponent<LateOnly>();
    node->addComponent<Probe>(journal, "b");
    ticks(1);
    // The two probes remain. LateOnly has no Update of its own, so it isn't counted here, yet its
    // LateUpdate goes on being called.
    EXPECT_EQ(engine.updatedComponentCount(), 2u) << "after one call of the defaults";
    // Drops what the first tick recorded, so the comparison below covers exactly two ticks.
    journal.clear();
    ticks(2);
    EXPECT_EQ(late->lateUpdates, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate",
                                                 "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));

    // Switching off and on does not bring a passive component back, and keeps the rest updated.
    node->setActive(false);
    node->setActive(true);
    ticks(1);
    EXPECT_EQ(engine.updatedComponentCount(), 2u);
    first->setEnabled(false);
    ticks(1);
    EXPECT_EQ(engine.updatedComponentCount(), 1u);
    // Three calls before the switch and one in each of the two ticks since.
    EXPECT_EQ(late->lateUpdates, 5);
}

TEST_F(IdleTest, IdleSecondsFollowTimersRequestsAndComponentsThatAnimate) {
    EXPECT_EQ(engine.idleSeconds(), kForever);
    Node* node = Node::create("n");
    auto* timed = node->addComponent<Timed>();
    ticks(2);
    EXPECT_EQ(engine.idleSeconds(), kForever);

    Time::setTimeScale(0.5);
    timed->startRoutine(timed->waitSeconds(2));
    // Two game seconds at half speed take 2 / 0.5 = 4 real seconds.
    EXPECT_NEAR(engine.idleSeconds(), 4.0, 1e-6) << "game seconds over the time scale";
    Time::setTimeScale(0);
    EXPECT_EQ(engine.idleSeconds(), kForever) << "frozen game time never wakes a timer";
    Time::setTimeScale(1);
    // Thirty ticks of 1/30 s use up one of the two game seconds, which leaves 1.0.
    ticks(30);
    EXPECT_NEAR(engine.idleSeconds(), 1.0, 1e-6);
    // One tick more than the remaining second needs, so that rounding in the summed 1/30 steps
    // can't leave the timer just short.
    ticks(31);
    EXPECT_EQ(engine.idleSeconds(), kForever);

    timed->startRoutine(timed->nextFrame());
    EXPECT_EQ(engine.idleSeconds(), 0);
    ticks(1);
    EXPECT_EQ(engine.idleSeconds(), kForever);

    engine.requestNextFrame();
    EXPECT_EQ(engine.idleSeconds(), 0);
    ticks(1);
    EXPECT_EQ(engine.idleSeconds(), kForever) << "a request is answered by one tick";

    node->addComponent<Probe>(journal, "p");
    EXPECT_EQ(engine.idleSeconds(), 0) << "waiting for its Start";
    ticks(1);
    EXPECT_EQ(engine.idleSeconds(), 0) << "an Update of its own may animate";
}

// Panels hidden in the frame they were built in never start until shown: they
// must not keep the engine awake meanwhile, and still start once shown.
TEST_F(IdleTest, ComponentsSwitchedOffBeforeTheirFirstFrameLetTheEngineSleepAndStartWhenBack) {
    Node* panel = Node::create("panel");
    Node* inner = Node::create("inner", panel);
    inner->addComponent<Passive>();
    auto* disabled = Node::create("other")->addComponent<Passive>();
    panel->setActive(false);
    disabled->setEnabled(false);
    ticks(1);
    EXPECT_EQ(engine.idleSeconds(), kForever);

    inner->addComponent<Probe>(journal, "p");
    ticks(1);
    EXPECT_EQ(engine.idleSeconds(), kForever) << "added to a hidden panel";
    panel->setActive(true);
    EXPECT_EQ(engine.idleSeconds(), 0) << "shown, it waits for its Start";
    ticks(1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p:Start"), journal.end());
    // This component was disabled before its first tick, so it is enabled here for the first time
    // since. The panel, whose probe has already started, goes off and on again to show that Start
    // isn't repeated.
    disabled->setEnabled(true);
    panel->setActive(false);
    panel->setActive(true);
    ticks(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p:Start"), 1) << "started once";
}

} // namespace
