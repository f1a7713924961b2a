/*
 * Checks when coroutines started on a component resume, and what ends them. Waiter's routines note
 * their progress in its events list, mostly with the frame number, and the fixture's ticks()
 * drives the engine in equal steps, so the expected strings pin down the exact frame of each
 * resume. Routines are started between ticks, so frame 0 means before the first tick.
 */
#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

namespace {

// Thirty ticks make one second, which is what the frame numbers expected below are worked out
// from.
constexpr double kTick = 1.0 / 30.0;

class Waiter : public Component {
public:
    std::vector<std::string> events;

    Routine waitSeconds(double seconds) {
        events.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{seconds};
        events.push_back("resumed@" + std::to_string(Time::frameCount()));
    }
    Routine frames(int count) {
        for (int i = 0; i < count; ++i) {
            events.push_back("frame@" + std::to_string(Time::frameCount()));
            co_await NextFrame{};
        }
        events.push_back("done@" + std::to_string(Time::frameCount()));
    }
    Routine endOfFrame() {
        co_await EndOfFrame{};
        events.push_back("end-of-frame@" + std::to_string(Time::frameCount()) + (lateRan ? "+late" : ""));
    }
    // Takes a pointer because the handle exists only once startRoutine returns. It is read after
    // the first co_await, when the caller has stored it. Stopping itself does not cut the running
    // step short: "step2" is still recorded, and the next co_await is where it ends.
    Routine stopsItself(RoutineHandle* self) {
        events.push_back("step1");
        co_await NextFrame{};
        stopRoutine(*self);
        events.push_back("step2");
        co_await NextFrame{};
        events.push_back("never");
    }
    Routine throwing() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }

    // Set by LateUpdate and not cleared by the component, so a test must reset it before relying
    // on it.
    bool lateRan = false;

protected:
    void LateUpdate() override { lateRan = true; }
};

struct RoutineTest : ::testing::Test {
    // Members are initialised in this order, so the engine exists before the node is created and
    // the node before its component.
    Engine engine;
    Node* node = Node::create("owner");
    Waiter* waiter = node->addComponent<Waiter>();

    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            engine.tick(kTick);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
    waiter->startRoutine(waiter->waitSeconds(1.0));
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"begin@0"}));
}

TEST_F(RoutineTest, OneSecondWaitResumesOnFirstTickAtLeastOneSecondLater) {
    ticks(1);
    waiter->startRoutine(waiter->waitSeconds(1.0));
    // Started at frame 1, the wait has lasted 29/30 s by frame 30, which is too short; the next
    // tick completes the second at frame 31.
    ticks(29);
    EXPECT_EQ(waiter->events.size(), 1u);
    ticks(1);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"begin@1", "resumed@31"}));
}

TEST_F(RoutineTest, TimeScaleZeroHoldsTimedWaitsButNotFrameWaits) {
    waiter->startRoutine(waiter->waitSeconds(0.5));
    Time::setTimeScale(0.0);
    ticks(100);
    EXPECT_EQ(waiter->events.size(), 1u);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_NEAR(Time::unscaledTime(), 100 * kTick, 1e-9);

    // Started at frame 100, so a single tick finishes it at 101 although scaled time stands still.
    waiter->startRoutine(waiter->frames(1));
    ticks(1);
    EXPECT_EQ(waiter->events.back(), "done@101");

    // Half a second is 15 ticks at normal scale, so the wait held since frame 0 ends at 101 + 15 =
    // 116.
    Time::setTimeScale(1.0);
    ticks(15);
    EXPECT_EQ(waiter->events.back(), "resumed@116");
}

TEST_F(RoutineTest, NextFrameResumesOncePerTick) {
    waiter->startRoutine(waiter->frames(3));
    ticks(3);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"frame@0", "frame@1", "frame@2", "done@3"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameTick) {
    ticks(1);
    // The first tick has already set the flag; clearing it makes "+late" prove that LateUpdate ran
    // in the second tick.
    waiter->lateRan = false;
    waiter->startRoutine(waiter->endOfFrame());
    ticks(1);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"end-of-frame@2+late"}));
}

TEST_F(RoutineTest, StoppingByHandle) {
    RoutineHandle handle = waiter->startRoutine(waiter->waitSeconds(0.1));
    EXPECT_TRUE(engine.routines().isRunning(handle));
    waiter->stopRoutine(handle);
    EXPECT_FALSE(engine.routines().isRunning(handle));
    ticks(10);
    EXPECT_EQ(waiter->events.size(), 1u);
    // The routine is already gone, so this second stop with the same handle has to be harmless.
    waiter->stopRoutine(handle);

    RoutineHandle self;
    self = waiter->startRoutine(waiter->stopsItself(&self));
    ticks(3);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"begin@0", "step1", "step2"}));
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, DestroyingOrDeactivatingTheOwnerEndsItsRoutines) {
    waiter->startRoutine(waiter->frames(100));
    node->setActive(false);
    EXPECT_EQ(engine.routines().count(), 0u);
    // Reactivating the node does not bring the routine back: "frame@0" stays the only entry after
    // two more ticks.
    node->setActive(true);
    ticks(2);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"frame@0"}));

    waiter->startRoutine(waiter->frames(100));
    Node::destroy(node);
    ticks(1);
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutines) {
    waiter->startRoutine(waiter->frames(2));
    waiter->setEnabled(false);
    ticks(2);
    EXPECT_EQ(waiter->events.back(), "done@2");
}

TEST_F(RoutineTest, CannotStartOnInactiveNode) {
    LogCapture log;
    node->setActive(false);
    EXPECT_FALSE(waiter->startRoutine(waiter->frames(1)));
    EXPECT_TRUE(log.contains(LogLevel::Error, "not active"));
    // The list stays empty only because calling a Routine function does not run its body; the
    // first step waits for a successful startRoutine.
    EXPECT_TRUE(waiter->events.empty());
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
    LogCapture log;
    waiter->startRoutine(waiter->throwing());
    // The first tick resumes the routine into the throw; the second shows that the engine still
    // ticks afterwards.
    ticks(2);
    EXPECT_TRUE(log.contains(LogLevel::Exception, "boom"));
    EXPECT_EQ(engine.routines().count(), 0u);
}

} // namespace
