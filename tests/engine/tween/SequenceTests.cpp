#include "TweenTestSupport.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

namespace {

using Journal = std::vector<std::string>;

class SequenceTest : public TweenTest {
protected:
    // A linear tween of `value` to `end` that notes its start and its end.
    Tweener tracked(const std::string& name, float& value, float end, double duration) {
        return Tweens::to(
                   [this, name, &value] {
                       note(name + " starts");
                       return value;
                   },
                   [&value](float v) { value = v; }, end, duration)
            .setEase(Ease::Linear)
            .onComplete([this, name] { note(name + " done"); });
    }
};

// Timeline, in seconds: a 0..0.2, b joined to a 0..0.1, an interval to 0.3,
// callback at 0.3, c 0.3..0.4, a callback inserted at 0.05. Ticks of 0.05 s.
TEST_F(SequenceTest, PlacesTweensIntervalsAndCallbacksOnOneTimeline) {
    float a = 0, b = 0, c = 0;
    Sequence sequence = Tweens::sequence();
    sequence.append(tracked("a", a, 1, 0.2))
        .join(tracked("b", b, 1, 0.1))
        .appendInterval(0.1)
        .appendCallback([this] { note("callback"); })
        .append(tracked("c", c, 1, 0.1))
        .insertCallback(0.05, [this] { note("inserted"); })
        .onComplete([this] { note("sequence done"); });
    EXPECT_NEAR(sequence.duration(), 0.4, 1e-9);

    step(1, 0.05);
    EXPECT_NEAR(a, 0.25, 1e-4);
    EXPECT_NEAR(b, 0.5, 1e-4);
    step(7, 0.05);
    EXPECT_EQ(journal, (Journal{"1:a starts", "1:b starts", "1:inserted", "2:b done", "4:a done",
                                "6:callback", "6:c starts", "8:c done", "8:sequence done"}));
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(sequence.isActive());
}

// Ten launches 0.1 s apart, as a reward animation makes them: built paused,
// each launch fires at its time and nothing runs before play.
TEST_F(SequenceTest, PausedWhileBuiltThenPlaysCallbacksAtTheirTimes) {
    Sequence sequence = Tweens::sequence();
    sequence.pause();
    for (int i = 0; i < 10; ++i) {
        sequence.appendCallback([this, i] { note("launch " + std::to_string(i)); });
        if (i < 9)
            sequence.appendInterval(0.1);
    }
    step(3);
    EXPECT_TRUE(journal.empty());
    sequence.play();
    step(30);
    // The sequence's clock runs from the tick after play: it reads 1/30 s at
    // tick 4 and 0.1 s at tick 6, so launch i comes at tick 3 + 3i from then on.
    Journal expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(std::to_string(i == 0 ? 4 : 3 + 3 * i) + ":launch " + std::to_string(i));
    EXPECT_EQ(journal, expected);
}

TEST_F(SequenceTest, DelayedCallRunsAfterItsSecondsAtThirtyTicksASecond) {
    Tweens::delayedCall(1.0, [this] { note("called"); });
    step(40);
    EXPECT_EQ(journal, Journal{"30:called"});
}

TEST_F(SequenceTest, KilledSequenceStopsItsTweensAndCallbacks) {
    Node* owner = Node::create("owner");
    float a = 0;
    Tweens::sequence()
        .append(tracked("a", a, 1, 0.2))
        .appendCallback([this] { note("callback"); })
        .setTarget(owner)
        .onComplete([this] { note("sequence done"); });
    step(2, 0.05);
    EXPECT_EQ(Tweens::kill(owner), 1);
    step(10, 0.05);
    EXPECT_NEAR(a, 0.5, 1e-4);
    EXPECT_EQ(journal, Journal{"1:a starts"});
}

TEST_F(SequenceTest, KillWithCompleteRunsWhatRemainsInOrder) {
    Node* owner = Node::create("owner");
    float a = 0, b = 0;
    Tweens::sequence()
        .append(tracked("a", a, 1, 0.2))
        .appendCallback([this] { note("callback"); })
        .append(tracked("b", b, 1, 0.2))
        .setTarget(owner)
        .onComplete([this] { note("sequence done"); });
    step(1, 0.05);
    Tweens::kill(owner, true);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(journal,
              (Journal{"1:a starts", "1:a done", "1:callback", "1:b starts", "1:b done", "1:sequence done"}));
}

TEST_F(SequenceTest, DestroyedTargetEndsTheSequenceWithoutItsCallbacks) {
    Node* owner = Node::create("owner");
    Tweens::delayedCall(0.5, [this] { note("called"); }).setTarget(owner->addComponent<Meter>());
    step(3);
    Node::destroy(owner);
    step(30);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceTest, RestartRewindsItsTweensAndFiresItsCallbacksAgain) {
    float a = 0;
    Sequence sequence = Tweens::sequence();
    sequence.appendCallback([this] { note("begin"); }).append(tracked("a", a, 1, 0.2));
    step(3, 0.05);
    sequence.restart();
    EXPECT_EQ(a, 0);
    step(4, 0.05);
    EXPECT_EQ(a, 1);
    // The start value taken at the first start is kept; it is not read again.
    EXPECT_EQ(journal, (Journal{"1:begin", "1:a starts", "4:begin", "7:a done"}));
}

} // namespace
