/*
 * Drives simulated touches, a mouse pointer and the wheel through a UI scene and checks which
 * nodes receive which events, and in what order. The recorder components append "node:event" lines
 * to one log owned by the fixture, so a single comparison covers the order across several nodes. A
 * test queues input, calls step() to run a frame, and only then reads the log or the scroll
 * position. Tests that loop over cases must clear the log and take down or leave the nodes of one
 * pass before the next begins.
 */
#include "InteractionScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Takes what a button takes (presses, releases, clicks, enter and leave) and
// writes "node:event" lines.
class PressRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler {
public:
    // Only a reference is kept, so the log must outlive the component; the tests pass the
    // fixture's own log.
    explicit PressRecorder(Log& log)
        : m_log(log) {}

    void onPointerDown(PointerEvent&) override { write("down"); }
    void onPointerUp(PointerEvent&) override { write("up"); }
    void onPointerClick(PointerEvent& event) override {
        write("click");
        // A click must arrive while the event still names the pressed node, and that node must be
        // the one that carries this recorder.
        EXPECT_EQ(event.pointerPress.get(), node());
    }
    void onPointerEnter(PointerEvent&) override { write("enter"); }
    void onPointerExit(PointerEvent&) override { write("exit"); }

private:
    void write(const char* what) { m_log.push_back(node()->name() + ":" + what); }
    Log& m_log;
};

// Kept apart from PressRecorder so that a node can take drags without also taking presses. That
// lets a button receive the press while the list behind it receives the drag.
class DragRecorder : public Component,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    explicit DragRecorder(Log& log)
        : m_log(log) {}

    void onInitializePotentialDrag(PointerEvent&) override { write("initDrag"); }
    void onBeginDrag(PointerEvent&) override { write("beginDrag"); }
    void onDrag(PointerEvent&) override { write("drag"); }
    void onEndDrag(PointerEvent&) override { write("endDrag"); }

private:
    void write(const char* what) { m_log.push_back(node()->name() + ":" + what); }
    Log& m_log;
};

class PointerTest : public InteractionScene {
protected:
    // A vertical scroll view over the middle of the screen whose content holds
    // one button row; the view also records its drags.
    void buildScrollView() {
        // The viewport covers world y 500..1500. The content starts 1000 below its bottom edge and
        // is 2000 high, so it spans -500..1500 and its top meets the viewport's top. The button,
        // 1400 up the content, lies at world y 900..1100.
        RectTransform* viewport = box("list", nullptr, 0, 500, 1080, 1000);
        viewport->node()->addComponent<Image>();
        viewport->node()->addComponent<RectMask>();
        viewport->node()->addComponent<DragRecorder>(log);
        content = box("content", viewport->node(), 0, -1000, 1080, 2000);
        scroll = viewport->node()->addComponent<ScrollRect>();
        scroll->setContent(content);
        scroll->setHorizontal(false);
        button = target("button", content->node(), 0, 1400, 1080, 200);
    }

    Log log;
    // These three are overwritten by each buildScrollView() call. After the list is destroyed they
    // must not be used until the next call.
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Node* button = nullptr;
};

TEST_F(PointerTest, TapPressesReleasesClicksAndATouchLeavesAfterRelease) {
    struct Case {
        int pointerId;
        Log expected;
    };
    // A touch stops existing over the node once it is lifted, so it gets an exit after the click.
    // The mouse still hovers there after its release, so no exit is expected.
    const Case cases[] = {
        {touch, {"button:enter", "button:down", "button:up", "button:click", "button:exit"}},
        {EventSystem::mousePointerId, {"button:enter", "button:down", "button:up", "button:click"}},
    };
    Node* panel = target("panel", nullptr, 0, 0, 1080, 1920);
    Node* button = target("button", panel, 100, 100, 300, 100);
    button->addComponent<PressRecorder>(log);
    for (const Case& c : cases) {
        log.clear();
        down(250, 150, c.pointerId);
        step();
        up(250, 150, c.pointerId);
        step();
        EXPECT_EQ(log, c.expected) << "pointer " << c.pointerId;
        // Takes the mouse off the button so that it no longer hovers there. Whatever this logs
        // comes after the check and is cleared by the next pass.
        move(900, 1800, c.pointerId);
        step();
    }
}

TEST_F(PointerTest, SlidingOffANodeLeavesItAndReleasingThereIsNoClick) {
    Node* panel = target("panel", nullptr, 0, 0, 1080, 1920);
    target("button", panel, 100, 100, 300, 100)->addComponent<PressRecorder>(log);
    down(250, 150);
    step();
    // Height 600 is above the button's 100..200 but still on the panel, so the pointer leaves the
    // button without leaving the UI.
    move(250, 600);
    step();
    EXPECT_EQ(log, (Log{"button:enter", "button:down", "button:exit"}));
    up(250, 600);
    step();
    // The release still goes to the node that took the press, although the pointer is elsewhere;
    // only the click is dropped.
    EXPECT_EQ(log, (Log{"button:enter", "button:down", "button:exit", "button:up"}));
}

TEST_F(PointerTest, ADragPastTheThresholdGoesToTheScrollViewAndCancelsTheClick) {
    buildScrollView();
    button->addComponent<PressRecorder>(log);
    const float startY = content->anchoredPosition().y;

    down(540, 1000);
    step();
    move(540, 1006); // Below the 10 pixel threshold: still a press.
    step();
    // The button has no drag handlers, so the search for one goes up to the list, which is told of
    // a possible drag at the press, before anything has moved.
    EXPECT_EQ(log, (Log{"button:enter", "button:down", "list:initDrag"}));

    move(540, 1040);
    step();
    // All three new lines belong to one frame: the list begins its drag, the button is released
    // early because its press is cancelled, and then the first drag event follows.
    EXPECT_EQ(log, (Log{"button:enter", "button:down", "list:initDrag", "list:beginDrag", "button:up",
                        "list:drag"}));
    move(540, 1080);
    step();
    // The pointer is 80 units from the press, but the drag began at 1040, so only the last 40 move
    // the content.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, startY + 40)
        << "the content follows from where the drag began";

    log.clear();
    up(540, 1080);
    step();
    EXPECT_EQ(log, (Log{"list:endDrag", "button:exit"})) << "no second release and no click";
}

TEST_F(PointerTest, ADragStartingOnAnEventTriggerStaysWithItUnlessItIsDisabled) {
    for (bool triggerEnabled : {true, false}) {
        log.clear();
        buildScrollView();
        auto* trigger = button->addComponent<EventTrigger>();
        // Each listener copies the name pointer, which refers to a string literal and so stays
        // valid after the loop.
        for (auto [type, name] :
             {std::pair{EventTriggerType::BeginDrag, "beginDrag"}, std::pair{EventTriggerType::Drag, "drag"},
              std::pair{EventTriggerType::EndDrag, "endDrag"}})
            trigger->addListener(
                type, [this, name](PointerEvent&) { log.push_back(std::string("trigger:") + name); });
        trigger->setEnabled(triggerEnabled);
        const float startY = content->anchoredPosition().y;

        drag({540, 1000}, {540, 1300}, 6);

        if (triggerEnabled) {
            // Being first in the log also shows that the list got no initDrag, which would have
            // come at the press.
            EXPECT_EQ(log.front(), "trigger:beginDrag");
            EXPECT_EQ(log.back(), "trigger:endDrag");
            EXPECT_EQ(std::count(log.begin(), log.end(), "list:drag"), 0);
            EXPECT_FLOAT_EQ(content->anchoredPosition().y, startY);
        } else {
            EXPECT_EQ(std::count(log.begin(), log.end(), "trigger:drag"), 0);
            // The pointer travels 300 units, but the part before the drag begins does not move the
            // content, so the bound is set lower, at 200.
            EXPECT_GT(content->anchoredPosition().y, startY + 200);
        }
        // Removes the list and runs a frame before the next pass builds another at the same place.
        Node::destroy(scroll->node());
        step();
    }
}

// A trigger takes only the wheel and drags it has entries for; the rest go on
// to the scroll view behind its node.
TEST_F(PointerTest, ATriggerLetsTheWheelAndDragsItHasNoEntryForReachTheScrollViewBehind) {
    struct Case {
        std::vector<EventTriggerType> entries;
        bool wheelScrolls;
        bool dragScrolls;
    };
    // Entries for presses block neither gesture. A Scroll entry keeps the wheel from the list but
    // not the drag, and a single entry for any one drag event tested here, Drag or EndDrag, is
    // enough to keep the whole drag.
    const Case cases[] = {
        {{EventTriggerType::PointerDown, EventTriggerType::PointerUp, EventTriggerType::PointerExit},
         true,
         true},
        {{EventTriggerType::Scroll}, false, true},
        {{EventTriggerType::Drag}, true, false},
        {{EventTriggerType::EndDrag}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entries.size()) + " entries, first " +
                     std::to_string(static_cast<int>(c.entries.front())));
        buildScrollView();
        auto* trigger = button->addComponent<EventTrigger>();
        int calls = 0;
        for (EventTriggerType type : c.entries)
            trigger->addListener(type, [&calls](PointerEvent&) { ++calls; });

        // Each gesture starts at the button, wherever the one before left it.
        const auto buttonY = [this] { return RectTransform::of(button)->worldRect().center().y; };
        float before = content->anchoredPosition().y;
        // The wheel takes screen coordinates, hence screenY(), while drag() below takes world
        // ones. A negative turn moves the content up, towards its end.
        EventSystem::wheel(540, screenY(buttonY()), -1);
        step();
        EXPECT_EQ(content->anchoredPosition().y > before, c.wheelScrolls);

        before = content->anchoredPosition().y;
        drag({540, buttonY()}, {540, buttonY() + 300}, 6);
        EXPECT_EQ(content->anchoredPosition().y > before + 200, c.dragScrolls);
        EXPECT_GT(calls, 0) << "the trigger still gets the kinds it has entries for";
        // The listeners refer to this pass's call counter, so the list must go before the pass
        // ends.
        Node::destroy(scroll->node());
        step();
    }
}

TEST_F(PointerTest, APressOnAToggleOrButtonInsideANodeThatTakesPressesGoesToThem) {
    Node* row = target("row", nullptr, 0, 0, 1080, 1920);
    row->addComponent<PressRecorder>(log);
    Toggle* toggle = target("toggle", row, 100, 100, 300, 150)->addComponent<Toggle>();
    int clicks = 0;
    target("button", row, 500, 100, 300, 150)->addComponent<Button>()->onClick.add([&clicks] { ++clicks; });
    // The two x values are the middles of the toggle (100..400) and the button (500..800); 175 is
    // the middle height of both.
    for (float x : {250.0f, 650.0f}) {
        down(x, 175);
        step();
        up(x, 175);
        step();
    }
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(clicks, 1);
    // Only presses and clicks are ruled out for the row; it may still log enter and exit.
    EXPECT_EQ(std::count(log.begin(), log.end(), "row:down"), 0) << testing::PrintToString(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "row:click"), 0);
}

TEST_F(PointerTest, FirstTouchDeltaIsTheMovementOfTheFrameSoFar) {
    Node* pad = target("pad", nullptr, 0, 0, 1080, 1920);
    std::vector<Vec2> seenAtBeginDrag;
    pad->addComponent<EventTrigger>()->addListener(EventTriggerType::BeginDrag, [&](PointerEvent&) {
        seenAtBeginDrag.push_back(EventSystem::firstTouchDelta());
    });
    down(500, 500);
    down(800, 800, 1);
    step();
    // Both moves of the first touch fall in one frame. The first alone passes the drag threshold,
    // so the drag begins when the delta is (0, 20), before the second move brings it to (30, 60).
    move(500, 520);
    move(530, 560);
    move(800, 900, 1);
    step();
    // Each touch begins its own drag, so the listener runs twice.
    ASSERT_EQ(seenAtBeginDrag.size(), 2u);
    EXPECT_EQ(seenAtBeginDrag[0], Vec2(0, 20));
    EXPECT_EQ(EventSystem::firstTouchDelta(), Vec2(30, 60)) << "the first touch, whole frame";
    step();
    EXPECT_EQ(EventSystem::firstTouchDelta(), Vec2(0, 0));
    up(530, 560);
    up(800, 900, 1);
    step();
}

TEST_F(PointerTest, HitTestingGoesFrontToBackThroughMasksGroupsAndTargetFlags) {
    // Later siblings lie in front, so this full-screen node is the last resort at every point, and
    // each ray below hits something.
    target("back", nullptr, 0, 0, 1080, 1920);
    RectTransform* viewport = box("viewport", nullptr, 0, 500, 1080, 500);
    viewport->node()->addComponent<RectMask>();
    target("row", viewport->node(), 0, 400, 1080, 300); // world y 900..1200, shown up to 1000
    target("under", nullptr, 0, 1300, 500, 200);
    target("over", nullptr, 200, 1300, 500, 200);
    Node* group = box("group", nullptr, 0, 1600, 500, 200)->node();
    group->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
    target("inGroup", group, 0, 0, 500, 200);
    target("quiet", nullptr, 600, 1600, 400, 200)->getComponent<Image>()->setRaycastTarget(false);
    target("hidden", nullptr, 0, 100, 400, 200)->setActive(false);

    // The row is hit at 950 but cut off by the mask at 1100. The overlap of "under" and "over" at
    // x 200..500 goes to the later one. The last three points lie on nodes that are passed over
    // because of their group, their target flag or being inactive.
    const struct {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{540, 950}, "row"},   {{540, 1100}, "back"}, {{300, 1400}, "over"}, {{100, 1400}, "under"},
        {{100, 1700}, "back"}, {{700, 1700}, "back"}, {{100, 200}, "back"},
    };
    for (const auto& c : cases) {
        const RaycastResult hit = HitTest::raycast({c.point.x, c.point.y});
        ASSERT_TRUE(hit.isValid());
        EXPECT_EQ(hit.node->name(), c.expected) << "at " << c.point.x << ", " << c.point.y;
    }

    std::vector<RaycastResult> all;
    HitTest::raycastAll({300, 1400}, all);
    std::vector<std::string> names;
    for (const auto& hit : all)
        names.push_back(hit.node->name());
    EXPECT_EQ(names, (std::vector<std::string>{"over", "under", "back"}));
}

TEST_F(PointerTest, AButtonClicksOnlyWhileItAndItsGroupsAreInteractable) {
    Node* panel = box("panel", nullptr, 0, 0, 1080, 1920)->node();
    auto* group = panel->addComponent<CanvasGroup>();
    auto* button = target("button", panel, 100, 100, 300, 100)->addComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    auto tap = [&] {
        down(250, 150);
        step();
        up(250, 150);
        step();
    };
    tap();
    EXPECT_EQ(clicks, 1);
    group->setInteractable(false);
    tap();
    button->setInteractable(false);
    // The group is switched back on so that the button's own flag is the only thing that can stop
    // the third tap.
    group->setInteractable(true);
    tap();
    EXPECT_EQ(clicks, 1);
}

} // namespace
