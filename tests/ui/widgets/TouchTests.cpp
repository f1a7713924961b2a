/*
 * Checks the touch component by scripted pointer input and the order of the callbacks it makes.
 * The fixture builds a button inside a scroll view; a test gets a Touch for a node, connects
 * callbacks, and plays a list of inputs frame by frame. For the table of gestures, record() makes
 * each callback write its name to one string, which is compared as a whole, so a missing, extra or
 * reordered call fails the test. The remaining tests cover how GetTouch creates, finds and
 * replaces components, and how overlapping buttons share a click.
 */
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/Touch.h"

#include <any>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using Tool::GetTouch;
using Tool::Touch;

namespace {

// Pointer input in canvas units, one entry per call.
struct Input {
    // Selects which other member counts: play() reads `at` for pointer kinds only, while `frames`
    // applies to all four kinds.
    enum Kind { Down, Move, Up, Frames } kind;
    Vec2 at;
    int frames = 1;
};

// The button covers 100 to 300 on both axes, so this is its middle, and x = 600 below is well
// outside it.
constexpr Vec2 kCentre{200, 200};
constexpr Vec2 kOffButton{600, 200};

Input press(Vec2 at = kCentre) {
    return {Input::Down, at};
}
Input moveTo(Vec2 at) {
    return {Input::Move, at};
}
Input release(Vec2 at) {
    return {Input::Up, at};
}
// Holds still; 8 frames of 1/30 s pass the long-press wait of 0.2 s.
Input hold(int frames) {
    // The press before a hold takes a frame of its own, so press() and hold(3) add up to 4/30 s,
    // about 0.13 s, which is still short of the long-press wait.
    return {Input::Frames, {}, frames};
}

// Cases name only the flags they change. Designated initialisers must follow the order of
// declaration, so reordering these members can break the table below.
struct Flags {
    bool userLongPress = false;
    bool moveEnd = false;
    bool canLongPressEnd = false;
    bool cancelIsEnd = false;
    bool moveCancel = false;
    bool trigger = true;
};

// One gesture with its settings and the outcome expected of it.
struct SequenceCase {
    const char* name;
    Flags flags;
    std::vector<Input> inputs;
    // The callbacks called, in order.
    const char* calls;
    // Whether the scroll view behind the button moved.
    bool scrolled = false;
};
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

// Sets a field the way a template does: moveCancel has no public setter.
void setField(Touch& touch, const char* name, bool value) {
    const ComponentField* field = ComponentRegistry::instance().find("Touch")->findField(name);
    // A failed ASSERT leaves only this helper, so the calling test would go on without the
    // setting.
    ASSERT_NE(field, nullptr);
    field->assign(touch, std::any(value));
}

class TouchTest : public InteractionScene {
protected:
    // A button inside the content of a scroll view that moves freely.
    void SetUp() override {
        InteractionScene::SetUp();
        RectTransform* view = box("scroll", nullptr, 0, 0, 1080, 1920);
        content = box("content", view->node(), 0, 0, 1080, 1920);
        scroll = view->node()->addComponent<ScrollRect>();
        scroll->setContent(content);
        // Without bounds or inertia the content stays where a drag put it, so a position other
        // than zero at the end shows that the scroll view got the drag.
        scroll->setMovementType(MovementType::Unrestricted);
        scroll->setInertia(false);
        button = target("button", content->node(), 100, 100, 200, 200);
    }

    // Every callback and hook of the touch component writes its name.
    void record(Touch& touch) {
        // The first pair spells out the type for the bare braces after it, so the listed callbacks
        // must all have one type. The name is captured by value because the loop variable is gone
        // by the time a callback runs.
        for (auto [name, callback] : {std::pair{"start", &touch.start},
                                      {"end", &touch.end},
                                      {"luaEnd", &touch.luaEnd},
                                      {"move", &touch.move},
                                      {"cancel", &touch.cancel},
                                      {"longP", &touch.longP}})
            callback->add([this, name](PointerEvent&) { note(name); });
        // These hooks take no pointer event, hence a second loop.
        for (auto [name, hook] : {std::pair{"startAnim", &touch.startAnim},
                                  {"endAnim", &touch.endAnim},
                                  {"cancelAnim", &touch.cancelAnim}})
            hook->add([this, name] { note(name); });
    }
    // Separates names by one space with none in front, so a gesture without callbacks leaves an
    // empty string.
    void note(const std::string& what) { calls += calls.empty() ? what : " " + what; }

    // Feeds the inputs in order and lets frames pass after each one; a Frames entry does nothing
    // but wait.
    void play(const std::vector<Input>& inputs) {
        for (const Input& input : inputs) {
            switch (input.kind) {
            case Input::Down:
                InteractionScene::down(input.at.x, input.at.y);
                break;
            case Input::Move:
                InteractionScene::move(input.at.x, input.at.y);
                break;
            case Input::Up:
                InteractionScene::up(input.at.x, input.at.y);
                break;
            case Input::Frames:
                break;
            }
            // Pointer entries keep the default of one frame, so a press and the release after it
            // never fall into the same frame.
            step(input.frames);
        }
    }

    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Node* button = nullptr;
    std::string calls;
};

class TouchSequenceTest : public TouchTest, public ::testing::WithParamInterface<SequenceCase> {};

// Runs one row of the table: set the flags on the sleeping component, connect the recorder, wake
// the node, play the inputs, compare.
TEST_P(TouchSequenceTest, ReportsTheGesture) {
    const SequenceCase& c = GetParam();
    // Created on a hidden node, so that the flags are set before it wakes, as a template sets them.
    button->setActive(false);
    Touch* touch = GetTouch(button, true);
    touch->userLongPress = c.flags.userLongPress;
    touch->moveEnd = c.flags.moveEnd;
    touch->canLongPressEnd = c.flags.canLongPressEnd;
    touch->cancelIsEnd = c.flags.cancelIsEnd;
    setField(*touch, "moveCancel", c.flags.moveCancel);
    touch->setTrigger(c.flags.trigger);
    // Connected before the node wakes, so that a call made while waking would show up in the
    // string too.
    record(*touch);
    button->setActive(true);

    play(c.inputs);

    EXPECT_EQ(calls, c.calls);
    // With the trigger on, the button keeps drags to itself and the content must stay at zero;
    // only the row with the trigger off expects it to move.
    EXPECT_EQ(content->anchoredPosition() != Vec2::zero(), c.scrolled);
    // Each row ends with a release, after which no touch or drag state may be left over for the
    // next gesture.
    EXPECT_FALSE(touch->isTouch);
    EXPECT_FALSE(touch->isMove);
}

// Both points lie left of the button's edge at x = 300, so a drag through them never leaves the
// button.
constexpr Vec2 kRight40{240, 200};
constexpr Vec2 kRight80{280, 200};

// In "Drag" the press gives "startAnim start", the first move is followed by endAnim once, the
// second move is not, and the release adds only endAnim: a drag is no click unless moveEnd or,
// after a long press, canLongPressEnd is set. Sliding off reports a cancel if no drag step came
// before it; after one it does so only with moveCancel, and then in place of the second move.
// cancelIsEnd swaps cancel for "end luaEnd" but keeps cancelAnim.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TouchSequenceTest,
    ::testing::Values(
        SequenceCase{"Tap", {}, {press(), release(kCentre)}, "startAnim start end luaEnd endAnim"},
        SequenceCase{"Drag",
                     {},
                     {press(), moveTo(kRight40), moveTo(kRight80), release(kRight80)},
                     "startAnim start move endAnim move endAnim"},
        SequenceCase{"DragWithMoveEnd",
                     {.moveEnd = true},
                     {press(), moveTo(kRight40), moveTo(kRight80), release(kRight80)},
                     "startAnim start move endAnim move end luaEnd endAnim"},
        SequenceCase{"SlideOffBeforeAnyDragStep",
                     {},
                     {press(), moveTo(kOffButton), release(kOffButton)},
                     "startAnim start cancelAnim cancel endAnim"},
        SequenceCase{"DragThenSlideOff",
                     {},
                     {press(), moveTo(kRight40), moveTo(kOffButton), release(kOffButton)},
                     "startAnim start move endAnim move endAnim"},
        SequenceCase{"DragThenSlideOffWithMoveCancel",
                     {.moveCancel = true},
                     {press(), moveTo(kRight40), moveTo(kOffButton), release(kOffButton)},
                     "startAnim start move endAnim cancelAnim cancel endAnim"},
        SequenceCase{"ReleaseBeforeLongPress",
                     {.userLongPress = true},
                     {press(), hold(3), release(kCentre)},
                     "startAnim start end luaEnd endAnim"},
        SequenceCase{"LongPressThenRelease",
                     {.userLongPress = true},
                     {press(), hold(8), release(kCentre)},
                     "startAnim start longP end luaEnd endAnim"},
        SequenceCase{"LongPressThenDrag",
                     {.userLongPress = true},
                     {press(), hold(8), moveTo(kRight40), release(kRight40)},
                     "startAnim start longP move endAnim endAnim"},
        SequenceCase{"LongPressThenDragWithCanLongPressEnd",
                     {.userLongPress = true, .canLongPressEnd = true},
                     {press(), hold(8), moveTo(kRight40), release(kRight40)},
                     "startAnim start longP move endAnim end luaEnd endAnim"},
        SequenceCase{"CancelIsEnd",
                     {.cancelIsEnd = true},
                     {press(), moveTo(kOffButton), release(kOffButton)},
                     "startAnim start cancelAnim end luaEnd endAnim"},
        SequenceCase{"TriggerOffLetsTheScrollViewDrag",
                     {.trigger = false},
                     {press(), moveTo(kRight40), moveTo(kRight80), release(kRight80)},
                     "",
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchTest, GetTouchAnswersOneComponentWithOneTrigger) {
    Touch* touch = GetTouch(button, true);
    EXPECT_EQ(GetTouch(button, true), touch);
    EXPECT_EQ(button->getComponents<Touch>().size(), 1u);
    EXPECT_EQ(button->getComponents<EventTrigger>().size(), 1u);

    int clicks = 0;
    touch->end = [&](PointerEvent&) { ++clicks; };
    // The count would exceed one if the repeated GetTouch calls above had connected the component
    // to the pointer events more than once.
    play({press(), release(kCentre)});
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, GetTouchReplacesADestroyedComponentOnce) {
    Touch* first = GetTouch(button, true);
    Component::destroy(first);
    // Lets the destruction finish before the node is asked for a component again.
    step();
    Touch* second = GetTouch(button, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetTouch(button, true), second) << "the node's own component is found again";
    EXPECT_EQ(button->getComponents<Touch>().size(), 1u);
}

TEST_F(TouchTest, TheRegistryForgetsDestroyedNodesAndComponents) {
    // The registry is shared by the whole process, so the test compares with the count at its
    // start instead of with zero.
    const size_t before = Tool::registeredTouches();
    Node* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = box("row", nullptr, 100, 100 + 200 * i, 100, 100)->node();
        GetTouch(rows[i], true);
    }
    // An inactive node's component is never awoken, and still forgotten.
    rows[2]->setActive(false);
    EXPECT_EQ(Tool::registeredTouches(), before + 3);
    Node::destroy(rows[0]);
    Node::destroy(rows[2]);
    // Row 1 loses only its component while the node lives on; rows 0 and 2 go as whole nodes. Both
    // ways must remove the entry.
    Component::destroy(rows[1]->getComponent<Touch>());
    step();
    EXPECT_EQ(Tool::registeredTouches(), before);
}

TEST_F(TouchTest, CreationMakesTheNodeHittableAndDropsPresetEntries) {
    Node* bare = box("bare", nullptr, 500, 500, 100, 100)->node();
    Node* label = box("label", nullptr, 700, 500, 100, 100)->node();
    Text* text = label->addComponent<Text>();
    text->setRaycastTarget(false);
    bool presetCalled = false;
    // Added before the touch component exists, to show that entries already on the trigger are
    // dropped.
    button->addComponent<EventTrigger>()->addListener(EventTriggerType::PointerDown,
                                                      [&](PointerEvent&) { presetCalled = true; });
    button->setActive(false);
    // Passing false asks for an invisible button, which is checked below by the alpha of its
    // image.
    GetTouch(button, false);
    button->setActive(true);
    GetTouch(bare, true);
    GetTouch(label, true);

    const Image* added = bare->getComponent<Image>();
    ASSERT_NE(added, nullptr);
    // Alpha 0 keeps the added image unseen while it still takes hits.
    EXPECT_EQ(added->color(), Color(171 / 255.0f, 205 / 255.0f, 239 / 255.0f, 0));
    EXPECT_TRUE(added->raycastTarget());
    EXPECT_EQ(label->getComponent<Image>(), nullptr) << "the text takes the hits";
    // It was switched off above, so creating the touch component must have switched it on again.
    EXPECT_TRUE(text->raycastTarget());
    EXPECT_EQ(button->getComponent<Image>()->color().a, 0)
        << "an invisible button keeps its image, transparent";

    // The click lands on the button alone, as the other two nodes start at x = 500 and x = 700,
    // and would reach the preset listener if it were still there.
    play({press(), release(kCentre)});
    EXPECT_FALSE(presetCalled);
}

// A button over another: with canPenetrate the one behind reports its own click too.
TEST_F(TouchTest, PenetrationPassesTheClickToTheNodeBehind) {
    for (const bool canPenetrate : {false, true}) {
        SCOPED_TRACE(canPenetrate);
        calls.clear();
        // Spans 50 to 350 and the front node 100 to 300, so both lie under the press at (200,
        // 200). The front one is added later and is therefore hit first.
        Node* back = target("back", content->node(), 50, 50, 300, 300);
        Node* front = target("front", content->node(), 100, 100, 200, 200);
        Touch* backTouch = GetTouch(back, true);
        Touch* frontTouch = GetTouch(front, true);
        backTouch->end = [&](PointerEvent&) { note("back"); };
        frontTouch->end = [&](PointerEvent&) { note("front"); };
        frontTouch->canPenetrate = canPenetrate;

        play({press(), release(kCentre)});
        EXPECT_EQ(calls, canPenetrate ? "front back" : "front");
        Node::destroy(back);
        Node::destroy(front);
        // Removes this round's pair before the next round puts new nodes in the same place.
        step();
    }
}

} // namespace
