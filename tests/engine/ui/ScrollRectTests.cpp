/*
 * Exercises a scroll view through simulated drags, wheel turns and direct calls, checking where
 * the content ends up and how often the change is announced. The fixture builds one vertical list
 * and records, at each announcement, both the normalized value and the content's y. The two
 * records therefore grow together and share their indices. Input and changes made by code are
 * followed by step(), since announcements come as frames run.
 */
#include "InteractionScene.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace {

// A vertical list: a 1000-unit viewport (world y 400..1400) over 3000 units
// of content hanging from its top. A content y of 0 shows the start; 2000
// shows the end.
class ScrollRectTest : public InteractionScene {
protected:
    void SetUp() override {
        // The base scene has to be set up first, because box() adds nodes to it.
        InteractionScene::SetUp();
        RectTransform* viewport = box("viewport", nullptr, 0, 400, 1080, 1000);
        viewport->node()->addComponent<Image>();
        viewport->node()->addComponent<RectMask>();
        content = RectTransform::of(UiNode::create("content", viewport->node()));
        // Anchors and pivot both sit at the viewport's top, so the anchored y is directly the
        // distance scrolled, from 0 to 3000 - 1000 = 2000.
        content->setAnchors({0, 1}, {1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 3000});
        scroll = viewport->node()->addComponent<ScrollRect>();
        scroll->setContent(content);
        scroll->setHorizontal(false);
        scroll->onValueChanged.add([this](Vec2 value) {
            announced.push_back(value);
            positions.push_back(y());
        });
        // Lets any announcement caused by the setup happen now and then drops it, so each test
        // counts from zero.
        step();
        announced.clear();
        positions.clear();
    }

    float y() const { return content->anchoredPosition().y; }
    // Steps until the content rests (no announcement in a frame), at most `seconds`.
    void settle(double seconds) {
        // Counts 30 frames to a second. Running out of frames is not reported, so callers check
        // the resting state themselves.
        for (int i = 0; i < seconds * 30; ++i) {
            const size_t before = announced.size();
            step();
            if (announced.size() == before)
                return;
        }
    }

    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Vec2> announced;
    std::vector<float> positions;
};

TEST_F(ScrollRectTest, ADragMovesTheContentAndEveryChangeIsAnnounced) {
    down(540, 800);
    step();
    for (int i = 1; i <= 6; ++i) {
        move(540, 800 + 50.0f * i);
        step();
    }
    // The drag began at the first move, 50 units up; the content followed the other five.
    EXPECT_FLOAT_EQ(y(), 250);
    ASSERT_EQ(announced.size(), 5u);
    EXPECT_NEAR(announced.back().y, 1 - 250 / 2000.0f, 1e-5) << "1 is the start, 0 the end";

    // Cleared before the release, so that positions[0] belongs to the first gliding frame and can
    // be measured from 250.
    announced.clear();
    positions.clear();
    up(540, 1100);
    settle(10);
    // Inertia: the content glides on, slower every frame, and stops.
    ASSERT_GT(positions.size(), 10u);
    float lastStep = positions[0] - 250;
    EXPECT_GT(lastStep, 0);
    for (size_t i = 1; i < positions.size(); ++i) {
        const float stepLength = positions[i] - positions[i - 1];
        EXPECT_GT(stepLength, 0) << "frame " << i;
        EXPECT_LE(stepLength, lastStep) << "frame " << i;
        lastStep = stepLength;
    }
    EXPECT_EQ(scroll->velocity(), Vec2(0, 0));
    // Ending short of 2000 shows that the glide died out by itself and was not stopped by the end
    // of the list.
    EXPECT_LT(y(), 2000);
    const size_t count = announced.size();
    step(10);
    EXPECT_EQ(announced.size(), count) << "a resting view announces nothing";
}

TEST_F(ScrollRectTest, PositionsSetByCodeAreAnnouncedOnceAtTheEndOfTheFrame) {
    scroll->setVerticalNormalizedPosition(0.25f);
    // The content moves at once, here to (1 - 0.25) * 2000 = 1500, while the announcement waits
    // for the frame. Three frames must still give only one.
    EXPECT_FLOAT_EQ(y(), 1500);
    EXPECT_TRUE(announced.empty());
    step(3);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NEAR(announced[0].y, 0.25f, 1e-5);

    scroll->setContentPosition({0, 600});
    step(3);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 600 / 2000.0f, 1e-5);

    // A positive y velocity moves the content towards its end.
    scroll->setVelocity({0, 900});
    step();
    EXPECT_GT(y(), 600);
    EXPECT_EQ(announced.size(), 3u);
}

TEST_F(ScrollRectTest, PullingPastTheStartSpringsBackWhenElastic) {
    const struct {
        MovementType type;
        bool overshootsWhileDragging;
        bool returnsToStart;
    } cases[] = {
        {MovementType::Elastic, true, true},
        {MovementType::Clamped, false, true},
        {MovementType::Unrestricted, true, false},
    };
    for (const auto& c : cases) {
        scroll->setMovementType(c.type);
        // Puts the content back at the start, because the unrestricted case and others before it
        // may leave it elsewhere.
        scroll->setContentPosition({0, 0});
        step();
        down(540, 1100);
        step();
        float lowest = 0;
        for (int i = 1; i <= 6; ++i) {
            // Pulls down by 300 units in all. The first 50 begin the drag, so content that
            // followed freely would reach -250, the bound used for the elastic and the
            // unrestricted case below.
            move(540, 1100 - 50.0f * i);
            step();
            lowest = std::min(lowest, y());
        }
        EXPECT_EQ(lowest < 0, c.overshootsWhileDragging) << static_cast<int>(c.type);
        if (c.type == MovementType::Elastic) {
            EXPECT_GT(lowest, -250) << "the pull shows less than the pointer moved";
        }
        up(540, 800);
        settle(2);
        if (c.returnsToStart) {
            EXPECT_NEAR(y(), 0, 0.5f) << static_cast<int>(c.type);
        } else {
            EXPECT_LT(y(), -250) << "free content glides on past the start";
        }
    }
}

TEST_F(ScrollRectTest, TheWheelScrollsTowardsTheEndWhenTurnedTowardsTheUser) {
    scroll->setMovementType(MovementType::Clamped);
    EventSystem::wheel(540, screenY(900), -2);
    step();
    EXPECT_FLOAT_EQ(y(), 2 * scroll->scrollSensitivity());
    // Turns back much further than the first turn went, so only clamping can leave the content at
    // exactly 0.
    EventSystem::wheel(540, screenY(900), 10);
    step();
    EXPECT_FLOAT_EQ(y(), 0) << "clamped at the start";
}

TEST_F(ScrollRectTest, AnotherComponentCanHandItsDragToTheView) {
    // A button that takes its own drags and forwards them, as drag-routing
    // widgets do for buttons inside lists.
    Node* button = target("button", content->node(), 0, -400, 1080, 200);
    auto* trigger = button->addComponent<EventTrigger>();
    // All three events are forwarded: the begin event sets where the view measures from, and the
    // end event clears isDragging().
    trigger->addListener(EventTriggerType::BeginDrag, [this](PointerEvent& e) { scroll->onBeginDrag(e); });
    trigger->addListener(EventTriggerType::Drag, [this](PointerEvent& e) { scroll->onDrag(e); });
    trigger->addListener(EventTriggerType::EndDrag, [this](PointerEvent& e) { scroll->onEndDrag(e); });

    down(540, 1200);
    step();
    for (int i = 1; i <= 4; ++i) {
        move(540, 1200 + 40.0f * i);
        step();
    }
    // Of the four moves of 40, the first begins the drag and the other three move the content.
    EXPECT_FLOAT_EQ(y(), 120);
    EXPECT_TRUE(scroll->isDragging());
    up(540, 1360);
    step();
    EXPECT_FALSE(scroll->isDragging());
}

} // namespace
