/*
 * Drives single tweens through an engine stepped by fixed ticks and checks the value after chosen
 * ticks. A tween reads its start through the getter when it first steps, not when it is made, and
 * then writes through the setter until it completes, is killed or loses its target. The tests
 * steer it through its Tweener handle, through Tweens::kill on a node, or through the time scale.
 * The last test makes its own engines instead of using the fixture's.
 */
#include "TweenTestSupport.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

namespace {

// A float moved from 0 to 100 over 0.2 s, sampled at ticks of 0.05 s.
struct EasedValuesCase {
    const char* name;
    Ease ease;
    // When false, the tween keeps its default ease and the ease field above is not used.
    bool setEase;
    float values[4];
};

// TweenTest is not parameterized, so the case comes in through the second base.
class EasedValues : public TweenTest, public ::testing::WithParamInterface<EasedValuesCase> {};

TEST_P(EasedValues, FollowTheEaseAtEachTick) {
    const EasedValuesCase& c = GetParam();
    float value = 0;
    Tweener tween = Tweens::to([&] { return value; }, [&](float v) { value = v; }, 100.0f, 0.2);
    if (c.setEase)
        tween.setEase(c.ease);
    // At the first tick a quarter of the time is gone, so the default ease gives 1 - 0.75 * 0.75 =
    // 0.4375, or 43.75.
    for (float expected : c.values) {
        step(1, 0.05);
        EXPECT_NEAR(value, expected, 1e-3) << "tick " << tickCount;
    }
    // The last step must land on the end value exactly, not merely near it.
    EXPECT_EQ(value, 100.0f);
    EXPECT_FALSE(tween.isActive());
}

// The lambda names each test after its case, so the names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Eases, EasedValues,
    ::testing::Values(EasedValuesCase{"DefaultIsOutQuad", Ease::Linear, false, {43.75f, 75, 93.75f, 100}},
                      EasedValuesCase{"Linear", Ease::Linear, true, {25, 50, 75, 100}},
                      // Pulls back below the start, then overshoots the end.
                      EasedValuesCase{"InOutBack", Ease::InOutBack, true, {-9.96818f, 50, 109.96818f, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// -500 to 0 over 0.2 s at 30 ticks a second, quadratic ease-out: the unrounded
// steps are -347.2, -222.2, -125, -55.6, -13.9 and 0.
TEST_F(TweenTest, IntegerStepsAndSnappingMoveInWholeUnits) {
    // Rounded to the nearest whole, not cut off: -55.6 becomes -56 and -13.9 becomes -14.
    const std::vector<float> expected = {-347, -222, -125, -56, -14, 0};

    int whole = -500;
    Tweens::to([&] { return whole; }, [&](int v) { whole = v; }, 0, 0.2);
    float snapped = -500;
    Tweens::to([&] { return snapped; }, [&](float v) { snapped = v; }, 0.0f, 0.2).setSnapping();

    for (float value : expected) {
        step();
        EXPECT_EQ(static_cast<float>(whole), value) << "tick " << tickCount;
        EXPECT_EQ(snapped, value) << "tick " << tickCount;
    }
}

TEST_F(TweenTest, FirstStepComesOnTheTickAfterCreationFromTheValueThen) {
    float value = 10;
    Tweener tween =
        Tweens::to([&] { return value; }, [&](float v) { value = v; }, 20.0f, 0.1).setEase(Ease::Linear);
    value = 12; // changed before the tween starts: the tween starts from here
    step(1, 0.05);
    // Half way from 12 to 20. Starting from the 10 at creation would give 15.
    EXPECT_NEAR(value, 16, 1e-4);
    EXPECT_TRUE(tween.isPlaying());
}

TEST_F(TweenTest, TweenMadeDuringATickFirstStepsOnTheNext) {
    Meter* maker = Node::create("maker")->addComponent<Meter>();
    float value = 0;
    bool made = false;
    maker->onUpdate = [&] {
        // The flag keeps later ticks from making another tween on the same value.
        if (!made)
            Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.1).setEase(Ease::Linear);
        made = true;
    };
    step(1, 0.05);
    ASSERT_TRUE(made);
    EXPECT_EQ(value, 0);
    step(1, 0.05);
    EXPECT_NEAR(value, 0.5, 1e-4);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValue) {
    float value = 0;
    bool done = false;
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.1)
        .setEase(Ease::Linear)
        .setDelay(0.1)
        .onComplete([&] { done = true; });
    step(1, 0.05);
    EXPECT_EQ(value, 0);
    // Changed while the delay still runs. A start value read at creation would give 5 after the
    // next two ticks, not 7.
    value = 4;
    step(2, 0.05); // the delay ends; half the tween from 4
    EXPECT_NEAR(value, 7, 1e-4);
    EXPECT_FALSE(done);
    step(1, 0.05);
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, KillStopsWhereItStandsWithoutCompleting) {
    Node* node = Node::create("target");
    Meter* meter = node->addComponent<Meter>();
    float free = 0;
    int completions = 0;
    Tweener bound =
        Tweens::to([meter] { return meter->value; }, [meter](float v) { meter->value = v; }, 100.0f, 0.3)
            .setTarget(meter)
            .onComplete([&] { ++completions; });
    Tweener unbound =
        Tweens::to([&] { return free; }, [&](float v) { free = v; }, 100.0f, 0.3).onComplete([&] {
            ++completions;
        });
    step(3);
    const float boundAt = meter->value;
    const float freeAt = free;

    // Killing by node reaches the tween bound to its component, and only that one.
    EXPECT_EQ(Tweens::kill(node), 1);
    unbound.kill();
    step(10);
    EXPECT_EQ(meter->value, boundAt);
    EXPECT_EQ(free, freeAt);
    // Makes sure the tween had moved at all; otherwise the checks that it stayed put would prove
    // nothing.
    EXPECT_GT(boundAt, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(bound.isActive());
    EXPECT_FALSE(unbound.isActive());
    // Tweens already killed are not counted again.
    EXPECT_EQ(Tweens::kill(node), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    Node* node = Node::create("target");
    float started = 0;
    float unstarted = 0;
    int completions = 0;
    Tweens::to([&] { return started; }, [&](float v) { started = v; }, 50.0f, 1.0)
        .setTarget(node)
        .onComplete([&] { ++completions; });
    step(2);
    // Made after the last tick and never stepped, with a long delay besides.
    Tweens::to([&] { return unstarted; }, [&](float v) { unstarted = v; }, 7.0f, 1.0)
        .setTarget(node)
        .setDelay(5)
        .onComplete([&] { ++completions; });

    // Both tweens count, though one has not begun. Completing skips its delay and puts it straight
    // on its end value.
    EXPECT_EQ(Tweens::kill(node, true), 2);
    EXPECT_EQ(started, 50);
    EXPECT_EQ(unstarted, 7);
    EXPECT_EQ(completions, 2);
    // Longer than the first tween's 1 s, so a tween still running would complete a second time.
    step(40);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, TimeScaleDrivesTweensAndZeroFreezesThem) {
    float value = 0;
    bool done = false;
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2)
        .setEase(Ease::Linear)
        .onComplete([&] { done = true; });
    step(2, 0.05);
    Time::setTimeScale(0);
    // A full second of ticks passes, but at scale 0 the tween stays half done.
    step(20, 0.05);
    EXPECT_NEAR(value, 0.5, 1e-5);
    EXPECT_FALSE(done);

    Time::setTimeScale(0.5);
    // Two ticks at half scale add 0.05 s, a quarter of the tween.
    step(2, 0.05); // 0.05 s of game time
    EXPECT_NEAR(value, 0.75, 1e-5);
    Time::setTimeScale(1);
    step(1, 0.05);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, PauseHoldsTheTweenUntilPlay) {
    float value = 0;
    Tweener tween =
        Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2).setEase(Ease::Linear);
    step(1, 0.05);
    tween.pause();
    step(5, 0.05);
    EXPECT_NEAR(value, 0.25, 1e-5);
    EXPECT_FALSE(tween.isPlaying());
    // A paused tween is not playing but remains active, so its handle can resume it.
    EXPECT_TRUE(tween.isActive());
    tween.play();
    step(1, 0.05);
    // The five paused ticks are not made up for: one more tick adds just another quarter.
    EXPECT_NEAR(value, 0.5, 1e-5);
}

TEST_F(TweenTest, RestartRewindsToTheStartValueAndRunsAgain) {
    float value = 0;
    int completions = 0;
    Tweener tween = Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.2)
                        .setEase(Ease::Linear)
                        .onComplete([&] { ++completions; });
    step(3, 0.05);
    tween.restart();
    // Restarting writes the start value at once, without waiting for a tick.
    EXPECT_EQ(value, 0);
    step(3, 0.05);
    EXPECT_NEAR(value, 0.75, 1e-5);
    step(1, 0.05);
    // The first run was cut off at three quarters, so only the second one completes.
    EXPECT_EQ(completions, 1);
}

// Loops of 0.1 s, sampled every 0.05 s.
struct LoopCase {
    const char* name;
    LoopType type;
    // On the tick that ends the first loop, Restart already shows the start of the next, 0, and
    // not the end value. Yoyo turns round at 1, so two loops finish back at 0.
    std::vector<float> values;
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, RepeatAndCompleteAfterTheLast) {
    float value = 0;
    bool done = false;
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.1)
        .setEase(Ease::Linear)
        .setLoops(2, GetParam().type)
        .onComplete([&] { done = true; });
    for (float expected : GetParam().values) {
        // Checked before each step, so completing after the first loop would fail.
        EXPECT_FALSE(done);
        step(1, 0.05);
        EXPECT_NEAR(value, expected, 1e-4) << "tick " << tickCount;
    }
    EXPECT_TRUE(done);
}

INSTANTIATE_TEST_SUITE_P(Types, Loops,
                         ::testing::Values(LoopCase{"Restart", LoopType::Restart, {0.5f, 0, 0.5f, 1}},
                                           LoopCase{"Yoyo", LoopType::Yoyo, {0.5f, 1, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, DestroyedTargetStopsTheTweenSafely) {
    Node* node = Node::create("target");
    Meter* meter = node->addComponent<Meter>();
    bool done = false;
    // The setter writes through a raw pointer: were it called once the node is
    // gone, the address sanitizer would report it.
    Tweener tween =
        Tweens::to([meter] { return meter->value; }, [meter](float v) { meter->value = v; }, 1.0f, 0.5)
            .setTarget(node)
            .onComplete([&] { done = true; });
    step(2);
    Node::destroy(node);
    // A full second, well past the tween's 0.5 s.
    step(30);
    EXPECT_FALSE(tween.isActive());
    EXPECT_FALSE(done);
    // Asking an ended tween to complete must not run its callback.
    tween.kill(true);
    EXPECT_FALSE(done);
}

TEST_F(TweenTest, CompletionCanStartTheNextTweenWhichStepsFromTheNextTick) {
    float value = 0;
    // Filled in by the callback, so that the test can look at the second tween from outside.
    Tweener second;
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 10.0f, 0.1)
        .setEase(Ease::Linear)
        .onComplete([&] {
            note("first done");
            second = Tweens::to([&] { return value; }, [&](float v) { value = v; }, 0.0f, 0.1)
                         .setEase(Ease::Linear)
                         .onComplete([&] { note("second done"); });
        });
    step(2, 0.05);
    // Still 10 after the tick that made the second tween, so that tween has not stepped yet.
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(second.isActive());
    step(1, 0.05);
    // Half way from 10 back to 0.
    EXPECT_NEAR(value, 5, 1e-4);
    step(1, 0.05);
    EXPECT_EQ(journal, (std::vector<std::string>{"2:first done", "4:second done"}));
}

// Tweens live in the engine that ran when they were made. A later engine,
// quite likely at the same address, starts with none and drives its own.
TEST(TweenEngines, EachEngineDrivesItsOwnTweens) {
    float old = 0;
    {
        Engine engine;
        // Has 0.9 s left when its engine goes out of scope, so it would go on changing old if the
        // next engine took it over.
        Tweens::to([&] { return old; }, [&](float v) { old = v; }, 1.0f, 1.0);
        engine.tick(0.1);
    }
    const float oldAt = old;
    float value = 0;
    {
        Engine engine;
        Tweener tween = Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.1);
        // One tick covers the whole 0.1 s, so this tween ends here.
        engine.tick(0.1);
        EXPECT_FALSE(tween.isActive());
    }
    EXPECT_EQ(value, 1);
    // The second engine's tick left the earlier tween's value alone.
    EXPECT_EQ(old, oldAt);
}

} // namespace
