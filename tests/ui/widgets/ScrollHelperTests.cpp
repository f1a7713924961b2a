#include "engine/core/Time.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/ButtonInScroll.h"
#include "ui/widgets/DragScrollViewTool.h"
#include "ui/widgets/MoreScroll.h"
#include "ui/widgets/OutScroll.h"
#include "ui/widgets/ScrollRectEvent.h"
#include "ui/widgets/Touch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

constexpr Vec2 kCentre{540, 900};

struct DragCase {
    const char* name;
    // The pointer's movement in each of three frames.
    Vec2 step;
    // Which view the drag moves: "inner", "outer", or "" for none.
    const char* moves;
    // The drag notifications the views got and the offsets reported.
    const char* journal;
    bool longPressFirst = false;
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollHelperTest : public InteractionScene {
protected:
    // A view scrolling on one axis, without bounds or inertia, so that its
    // content shows exactly whether it was dragged. Drag starts and ends are
    // written to the journal.
    ScrollRectEvent* view(const char* name, Node* parent, bool vertical) {
        RectTransform* rect = box(name, parent, 0, 0, 1080, 1920);
        ScrollRectEvent* scroll = rect->node()->addComponent<ScrollRectEvent>();
        scroll->setContent(box("content", rect->node(), 0, 0, 1080, 1920));
        scroll->setVertical(vertical);
        scroll->setHorizontal(!vertical);
        scroll->setMovementType(MovementType::Unrestricted);
        scroll->setInertia(false);
        const std::string label = name;
        scroll->OnBeginDragEvt = [this, label](PointerEvent&) { note(label + ":begin"); };
        scroll->OnEndDragEvt = [this, label](PointerEvent&) { note(label + ":end"); };
        return scroll;
    }
    static bool moved(const ScrollRect* scroll) {
        return scroll->content()->anchoredPosition() != Vec2::zero();
    }
    const char* whichMoved(const ScrollRect* inner, const ScrollRect* outer) const {
        return moved(inner) ? (moved(outer) ? "both" : "inner") : (moved(outer) ? "outer" : "");
    }

    void note(const std::string& what) { journal += journal.empty() ? what : " " + what; }
    static std::string offset(const char* axis, float value) {
        return std::string(axis) + "=" + std::to_string(static_cast<int>(std::lround(value)));
    }

    // Press at the centre, move by `step` in each of three frames, release.
    void dragBy(Vec2 step, bool longPressFirst = false) {
        down(kCentre.x, kCentre.y);
        InteractionScene::step(longPressFirst ? 8 : 1);
        for (int i = 1; i <= 3; ++i) {
            const Vec2 at = kCentre + step * static_cast<float>(i);
            move(at.x, at.y);
            InteractionScene::step();
        }
        const Vec2 end = kCentre + step * 3.0f;
        up(end.x, end.y);
        InteractionScene::step();
    }

    std::string journal;
};

// A button in a vertical list that lies in a horizontally paged view.
class ButtonInScrollTest : public ScrollHelperTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ButtonInScrollTest, HandsTheDragToOneSideByItsFirstDirection) {
    const DragCase& c = GetParam();
    ScrollRectEvent* outer = view("outer", nullptr, false);
    ScrollRectEvent* inner = view("inner", outer->content()->node(), true);
    Node* button = target("button", inner->content()->node(), 340, 700, 400, 400);
    Tool::GetTouch(button, true)->userLongPress = true;
    auto* routing = button->addComponent<ButtonInScroll>();
    routing->inScroll = inner;
    routing->outScroll = outer;
    routing->isVertical = true;
    routing->OnPositionX = [this](float x) { note(offset("x", x)); };
    routing->OnPositionY = [this](float y) { note(offset("y", y)); };
    step();

    dragBy(c.step, c.longPressFirst);

    EXPECT_STREQ(whichMoved(inner, outer), c.moves);
    EXPECT_EQ(journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ButtonInScrollTest,
    ::testing::Values(DragCase{"MostlyUp", {5, 30}, "inner", "inner:begin inner:end y=90"},
                      DragCase{"MostlySideways", {30, 5}, "outer", "outer:begin outer:end"},
                      DragCase{"ExactDiagonal", {20, 20}, "outer", "outer:begin outer:end"},
                      DragCase{"AfterALongPress", {5, 30}, "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A horizontal strip inside a vertical list; the strip's scroll view comes
// first on its node, so it sees every drag before the router does.
class MoreScrollTest : public ScrollHelperTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MoreScrollTest, HandsTheDragToItselfOrTheParent) {
    const DragCase& c = GetParam();
    ScrollRectEvent* parent = view("outer", nullptr, true);
    ScrollRectEvent* strip = view("inner", parent->content()->node(), false);
    target("cell", strip->content()->node(), 0, 0, 1080, 1920);
    auto* routing = strip->node()->addComponent<MoreScroll>();
    routing->parentScroll = parent;
    routing->isVertical = false;
    routing->OnPositionX = [this](float x) { note(offset("x", x)); };
    routing->OnPositionY = [this](float y) { note(offset("y", y)); };
    step();

    dragBy(c.step);

    EXPECT_STREQ(whichMoved(strip, parent), c.moves);
    EXPECT_EQ(journal, c.journal);
    EXPECT_TRUE(strip->enabled()) << "enabled again at the drag's end";
}

// The strip receives the drag on its own node as well as through the router.
INSTANTIATE_TEST_SUITE_P(
    Directions, MoreScrollTest,
    ::testing::Values(
        DragCase{"MostlySideways", {30, 5}, "inner", "inner:begin inner:begin inner:end inner:end x=90"},
        DragCase{"MostlyUp", {5, 30}, "outer", "inner:begin outer:begin outer:end"},
        DragCase{"ExactDiagonal", {20, 20}, "outer", "inner:begin outer:begin outer:end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollHelperTest, OutScrollReportsTapsAndPassesDragsOn) {
    ScrollRectEvent* behind = view("behind", nullptr, true);
    Node* overlay = target("overlay", nullptr, 0, 0, 1080, 1920);
    auto* outScroll = overlay->addComponent<OutScroll>();
    outScroll->Scroll = behind;
    outScroll->End = [this](PointerEvent&) { note("End"); };

    down(kCentre.x, kCentre.y);
    step();
    up(kCentre.x, kCentre.y);
    step();
    EXPECT_EQ(journal, "End");

    journal.clear();
    dragBy({0, 30});
    EXPECT_EQ(journal, "behind:begin behind:end");
    EXPECT_TRUE(moved(behind));
    EXPECT_FALSE(outScroll->IsMove);
}

// A list whose release speed comes from a drag tool, dragged through a button.
class DragToolTest : public ScrollHelperTest {
protected:
    void SetUp() override {
        ScrollHelperTest::SetUp();
        outer = view("outer", nullptr, false);
        inner = view("inner", outer->content()->node(), true);
        inner->setInertia(true);
        inner->node()->addComponent<DragScrollViewTool>();
        Node* button = target("button", inner->content()->node(), 340, 700, 400, 400);
        auto* routing = button->addComponent<ButtonInScroll>();
        routing->inScroll = inner;
        routing->outScroll = outer;
        routing->isVertical = true;
        Tool::GetTouch(button, true);
        inner->OnDragEvt = [this](PointerEvent&) { speedBeforeEnd = inner->velocity(); };
        inner->OnEndDragEvt = [this](PointerEvent&) { releaseSpeed = inner->velocity(); };
        step();
    }

    // Down 30 pixels, then up 20 pixels a frame for 16 frames: 300 pixels in
    // 0.5 s after the reversal, released in the frame of the last step.
    void strokeDownThenUp() {
        Vec2 at = kCentre;
        down(at.x, at.y);
        step();
        for (int i = 0; i < 2; ++i) {
            at.y -= 15;
            move(at.x, at.y);
            step();
        }
        for (int i = 0; i < 16; ++i) {
            at.y += 20;
            move(at.x, at.y);
            if (i < 15)
                step();
        }
        up(at.x, at.y);
        step();
    }

    ScrollRectEvent* outer = nullptr;
    ScrollRectEvent* inner = nullptr;
    Vec2 speedBeforeEnd;
    Vec2 releaseSpeed;
};

TEST_F(DragToolTest, ReleaseSpeedIsTwoThirdsOfTheLastStroke) {
    strokeDownThenUp();
    EXPECT_NEAR(releaseSpeed.y, 400, 0.01);
    EXPECT_EQ(releaseSpeed.x, 0);
}

TEST_F(DragToolTest, WithoutGameTimeTheViewKeepsItsOwnSpeed) {
    Time::setTimeScale(0);
    strokeDownThenUp();
    EXPECT_EQ(releaseSpeed, speedBeforeEnd);
    EXPECT_TRUE(std::isfinite(releaseSpeed.y));
}

} // namespace
