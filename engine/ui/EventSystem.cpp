/*
 * Queues pointer and wheel input and, once a frame, replays it as calls on the handler interfaces
 * of the nodes under the pointer. The input functions add to State::queue; process() picks the
 * first touch, then passes each input to dispatch(), which finds or makes its Pointer and runs
 * move(), press() or release() on it. A Pointer keeps one PointerEvent for its whole life, so what
 * press() stores there (pressed node, drag node, click eligibility) decides what later moves and
 * the release send.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/device/Screen.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/HitTest.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Input {
    enum class Kind { Down, Move, Up, Wheel };
    Kind kind;
    int pointerId;
    // Pixels, y up.
    Vec2 position;
    float wheelSteps = 0;
};

struct Pointer {
    PointerEvent event;
    bool down = false;
    // Orders the pointers that are down by the time they went down.
    uint64_t pressSerial = 0;
};

// The engine's pointer state (its service).
struct State {
    explicit State(Engine& engine) {
        engine.addSystem(FramePhase::Input, [] { EventSystem::process(); });
    }

    std::vector<Input> queue;
    std::vector<Input> dispatching;
    // Held through unique_ptr so that a Pointer& in use stays valid when the vector grows.
    std::vector<std::unique_ptr<Pointer>> pointers;
    float dragThreshold = 0;
    uint64_t nextPressSerial = 1;

    // The first touch of the frame: the pointer down the longest.
    int firstTouchId = 0;
    // Stays true after that touch is released, until the next startFrame(), so its last movement
    // can still be read.
    bool hasFirstTouch = false;
    Vec2 firstTouchStart;
    Vec2 firstTouchLast;
};

State& state() {
    return Engine::instance().service<State>();
}

bool isTouch(int pointerId) {
    return pointerId >= 0;
}

PointerButton buttonOf(int pointerId) {
    return pointerId == -2   ? PointerButton::Right
           : pointerId == -3 ? PointerButton::Middle
                             : PointerButton::Left;
}

void queueInput(Input::Kind kind, int pointerId, float x, float y, float wheelSteps = 0) {
    // Flips y from top-left to bottom-left origin: on a screen 1080 high, y = 100 becomes 980.
    const Vec2 position{x, static_cast<float>(Screen::height()) - y};
    state().queue.push_back({kind, pointerId, position, wheelSteps});
}

Pointer* findPointer(int pointerId) {
    for (auto& pointer : state().pointers)
        if (pointer->event.pointerId == pointerId)
            return pointer.get();
    return nullptr;
}

Pointer& pointerFor(int pointerId, Vec2 position) {
    if (Pointer* found = findPointer(pointerId))
        return *found;
    auto pointer = std::make_unique<Pointer>();
    pointer->event.pointerId = pointerId;
    pointer->event.button = buttonOf(pointerId);
    // A new pointer starts where its input is, so dispatch() sees no change of position and sends
    // no move for it.
    pointer->event.position = position;
    state().pointers.push_back(std::move(pointer));
    return *state().pointers.back();
}

void removePointer(int pointerId) {
    std::erase_if(state().pointers,
                  [&](const auto& pointer) { return pointer->event.pointerId == pointerId; });
}

// A node counts as its own ancestor: for a node and its child the result is the node. Null when
// either is null or they share no root.
Node* commonAncestor(Node* a, Node* b) {
    for (Node* x = a; x; x = x->parent())
        for (Node* y = b; y; y = y->parent())
            if (x == y)
                return x;
    return nullptr;
}

void exitAll(PointerEvent& event) {
    // Copied: an exit handler may move the pointer's state on.
    const std::vector<Ref<Node>> hovered = std::move(event.hovered);
    event.hovered.clear();
    for (const auto& ref : hovered)
        ExecuteEvents::execute(ref.get(), event, &IPointerExitHandler::onPointerExit);
}

// Sends leave from the old node upwards, then enter from the new one upwards, both stopping below
// their common ancestor. Going from A/B/C to A/B/D, C gets a leave and D an enter, while A and B
// hear nothing. A null target just leaves everything; without an old node the common ancestor is
// null, so the whole chain above the target gets an enter.
void updateHover(PointerEvent& event, Node* target) {
    if (!target || !event.pointerEnter) {
        exitAll(event);
        if (!target) {
            event.pointerEnter = nullptr;
            return;
        }
    }
    if (event.pointerEnter.get() == target)
        return;
    Node* common = commonAncestor(event.pointerEnter.get(), target);
    for (Node* node = event.pointerEnter.get(); node && node != common; node = node->parent()) {
        ExecuteEvents::execute(node, event, &IPointerExitHandler::onPointerExit);
        std::erase(event.hovered, Ref<Node>(node));
    }
    event.pointerEnter = target;
    for (Node* node = target; node && node != common; node = node->parent()) {
        ExecuteEvents::execute(node, event, &IPointerEnterHandler::onPointerEnter);
        event.hovered.emplace_back(node);
    }
}

void hitTest(PointerEvent& event) {
    event.pointerCurrentRaycast = HitTest::raycast(event.position);
}

void trackFirstTouch(const Pointer& pointer) {
    State& s = state();
    if (s.hasFirstTouch && s.firstTouchId == pointer.event.pointerId)
        s.firstTouchLast = pointer.event.position;
}

bool shouldStartDrag(const PointerEvent& event) {
    if (!event.useDragThreshold)
        return true;
    const Vec2 moved = event.position - event.pressPosition;
    const float threshold = EventSystem::dragThreshold();
    // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >= 100
    // and starts the drag.
    return moved.dot(moved) >= threshold * threshold;
}

void processDrag(PointerEvent& event) {
    if (!event.pointerDrag || !event.isPointerMoving())
        return;
    if (!event.dragging && shouldStartDrag(event)) {
        ExecuteEvents::execute(event.pointerDrag.get(), event, &IBeginDragHandler::onBeginDrag);
        event.dragging = true;
    }
    if (!event.dragging)
        return;
    // The pressed node loses the press to the dragged one. Clearing pointerPress keeps release()
    // from sending it a second up. When both are the same node the press stays, and a click can
    // still follow the drag.
    if (event.pointerPress != event.pointerDrag) {
        ExecuteEvents::execute(event.pointerPress.get(), event, &IPointerUpHandler::onPointerUp);
        event.eligibleForClick = false;
        event.pointerPress = nullptr;
        event.rawPointerPress = nullptr;
    }
    // Also reached on the move that began the drag, so begin drag and the first drag come from the
    // same input.
    ExecuteEvents::execute(event.pointerDrag.get(), event, &IDragHandler::onDrag);
}

// The delta needs the old position, so it is taken first. Hover is settled before the drag, so
// drag handlers see the current hit and hovered nodes.
void move(Pointer& pointer, Vec2 position) {
    PointerEvent& event = pointer.event;
    event.delta = position - event.position;
    event.position = position;
    event.used = false;
    trackFirstTouch(pointer);
    hitTest(event);
    updateHover(event, event.pointerCurrentRaycast.node.get());
    if (pointer.down)
        processDrag(event);
}

void release(Pointer& pointer) {
    PointerEvent& event = pointer.event;
    event.used = false;
    Node* pressed = event.pointerPress.get();
    ExecuteEvents::execute(pressed, event, &IPointerUpHandler::onPointerUp);
    // Looked up after the up handlers have run: if one of them deactivates the pressed node, the
    // search passes over it and no click is sent. It uses the last stored hit, which is why
    // dispatch() moves the pointer before an ordinary release.
    Node* clickTarget =
        ExecuteEvents::handlerNode<IPointerClickHandler>(event.pointerCurrentRaycast.node.get());
    if (pressed && pressed == clickTarget && event.eligibleForClick)
        ExecuteEvents::execute(pressed, event, &IPointerClickHandler::onPointerClick);
    if (event.dragging)
        ExecuteEvents::execute(event.pointerDrag.get(), event, &IEndDragHandler::onEndDrag);
    event.eligibleForClick = false;
    event.dragging = false;
    event.pointerPress = nullptr;
    event.rawPointerPress = nullptr;
    event.pointerDrag = nullptr;
    pointer.down = false;
}

void press(Pointer& pointer) {
    PointerEvent& event = pointer.event;
    event.used = false;
    event.delta = Vec2::zero();
    event.scrollDelta = Vec2::zero();
    hitTest(event);
    Node* hit = event.pointerCurrentRaycast.node.get();
    updateHover(event, hit);

    event.eligibleForClick = true;
    event.dragging = false;
    // Reset before any press handler runs, so a handler that turns the threshold off for this
    // press is not overruled.
    event.useDragThreshold = true;
    event.pressPosition = event.position;
    event.pointerPressRaycast = event.pointerCurrentRaycast;
    event.pressEventCamera = 0;
    pointer.down = true;
    pointer.pressSerial = state().nextPressSerial++;

    // Presses take precedence over clicks along the whole chain. If a child takes presses and its
    // parent only clicks, the child becomes the pressed node; release() then finds the parent as
    // click target, the two differ, and no click is sent.
    Node* pressed = ExecuteEvents::handlerNode<IPointerDownHandler>(hit);
    if (pressed)
        ExecuteEvents::execute(pressed, event, &IPointerDownHandler::onPointerDown);
    else
        pressed = ExecuteEvents::handlerNode<IPointerClickHandler>(hit);
    event.pointerPress = pressed;
    event.rawPointerPress = hit;
    // Chosen apart from the pressed node, so a button inside a scroll view can be pressed while
    // the view is the one to be dragged.
    event.pointerDrag = ExecuteEvents::handlerNode<IDragHandler>(hit);
    if (Node* drag = event.pointerDrag.get())
        ExecuteEvents::execute(drag, event, &IInitializePotentialDragHandler::onInitializePotentialDrag);
}

void dispatch(const Input& input) {
    State& s = state();
    switch (input.kind) {
    case Input::Kind::Down: {
        Pointer& pointer = pointerFor(input.pointerId, input.position);
        // A second down without an up first ends the old press, at its old position, so its nodes
        // still get up and end drag.
        if (pointer.down)
            release(pointer);
        if (pointer.event.position != input.position)
            move(pointer, input.position);
        press(pointer);
        // No pointer was down when the frame began, so the first press within it becomes the first
        // touch.
        if (!s.hasFirstTouch) {
            s.hasFirstTouch = true;
            s.firstTouchId = input.pointerId;
            s.firstTouchStart = s.firstTouchLast = input.position;
        }
        break;
    }
    case Input::Kind::Move: {
        Pointer* pointer = findPointer(input.pointerId);
        // The mouse gets a pointer on its first move, so it can hover without a press. A touch
        // exists only from down to up, and its moves outside that are dropped.
        if (!pointer && !isTouch(input.pointerId))
            pointer = &pointerFor(input.pointerId, input.position);
        if (pointer && pointer->event.position != input.position &&
            (pointer->down || !isTouch(input.pointerId)))
            move(*pointer, input.position);
        break;
    }
    case Input::Kind::Up: {
        Pointer* pointer = findPointer(input.pointerId);
        if (!pointer || !pointer->down)
            break;
        if (pointer->event.position != input.position)
            move(*pointer, input.position);
        release(*pointer);
        // A lifted touch no longer points anywhere, so it leaves all its nodes before it is
        // removed. A mouse pointer stays and goes on hovering.
        if (isTouch(input.pointerId)) {
            updateHover(pointer->event, nullptr);
            removePointer(input.pointerId);
        }
        break;
    }
    case Input::Kind::Wheel: {
        Pointer& pointer = pointerFor(EventSystem::mousePointerId, input.position);
        if (pointer.event.position != input.position)
            move(pointer, input.position);
        PointerEvent& event = pointer.event;
        event.used = false;
        // Tested again even when the position is unchanged, since the nodes under a resting mouse
        // may have moved.
        hitTest(event);
        event.scrollDelta = {0, input.wheelSteps};
        Node* target = ExecuteEvents::handlerNode<IScrollHandler>(event.pointerCurrentRaycast.node.get());
        ExecuteEvents::execute(target, event, &IScrollHandler::onScroll);
        // The event is reused by later moves and releases, which must not carry this scroll.
        event.scrollDelta = Vec2::zero();
        break;
    }
    }
}

// The first touch is the pointer that has been down the longest; the mouse
// counts while a button is down.
void startFrame() {
    State& s = state();
    const Pointer* first = nullptr;
    for (const auto& pointer : s.pointers)
        if (pointer->down && (!first || pointer->pressSerial < first->pressSerial))
            first = pointer.get();
    s.hasFirstTouch = first != nullptr;
    if (first) {
        s.firstTouchId = first->event.pointerId;
        // Start and last begin equal, so the delta covers this frame alone: a touch resting at x =
        // 100 that moves to 130 gives 30, and 0 in the next frame if it stays.
        s.firstTouchStart = s.firstTouchLast = first->event.position;
    }
}

} // namespace

void EventSystem::pointerDown(int pointerId, float x, float y) {
    queueInput(Input::Kind::Down, pointerId, x, y);
}

void EventSystem::pointerMove(int pointerId, float x, float y) {
    queueInput(Input::Kind::Move, pointerId, x, y);
}

void EventSystem::pointerUp(int pointerId, float x, float y) {
    queueInput(Input::Kind::Up, pointerId, x, y);
}

void EventSystem::wheel(float x, float y, float dy) {
    queueInput(Input::Kind::Wheel, mousePointerId, x, y, dy);
}

float EventSystem::dragThreshold() {
    const float set = state().dragThreshold;
    // At 320 dpi the default is 20 pixels. A value that was set is used as it is, without scaling.
    return set > 0 ? set : 10.0f * Screen::dpi() / 160.0f;
}

void EventSystem::setDragThreshold(float pixels) {
    state().dragThreshold = pixels;
}

Vec2 EventSystem::firstTouchDelta() {
    const State& s = state();
    return s.hasFirstTouch ? s.firstTouchLast - s.firstTouchStart : Vec2::zero();
}

void EventSystem::process() {
    State& s = state();
    // Must come before the dispatch, whose moves are measured from the positions recorded here.
    startFrame();
    // Swapped out: a handler may queue input, which waits for the next frame.
    s.dispatching.swap(s.queue);
    for (const Input& input : s.dispatching)
        dispatch(input);
    // This vector becomes the queue at the next swap; input left in it would be dispatched again.
    s.dispatching.clear();
}
