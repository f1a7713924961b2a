#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerEvent.h"

class EventTrigger;
class Node;

namespace Tool {

enum class TouchState { None = 0, LongTouch = 1, Move = 2, Cancel = 3, TouchStart = 4 };

// The gestures of one tappable node: press, click, drag steps, cancel (the
// pointer left the node during a press) and long press, turned from the raw
// pointer events of the node's event trigger, plus three hooks for a press
// animation. At creation the node is made hit-testable and given a trigger
// whose entries are this component's four handlers.
//
// A plain tap calls startAnim, start, end, luaEnd, endAnim in this order. A
// dragged press calls move per step, endAnim at the first step and again at
// release, and reports no click.
class Touch : public Component {
public:
    using PointerCallback = Hook<PointerEvent&>;
    using Action = Hook<>;

    ~Touch() override;

    // False: the node's own image is made fully transparent at creation.
    bool isVisible = true;
    // The current press no longer counts as a click. Stays set after a click
    // until the next press, so drag steps that arrive after it are ignored.
    bool isCancel = false;
    bool isTouch = false;
    bool isMove = false;
    // Read at creation: a cancel is reported as a click.
    bool cancelIsEnd = false;
    // A dragged press still ends in a click.
    bool moveEnd = false;
    // A long press has fired during the current press.
    bool longPress = false;
    // After a long press, release ends in a click even if the press was dragged.
    bool canLongPressEnd = false;
    // Long-press detection is on for this node.
    bool userLongPress = false;
    TouchState touchState = TouchState::None;

    PointerCallback start;
    // The click.
    PointerCallback end;
    // A second click callback, called right after end.
    PointerCallback luaEnd;
    PointerCallback move;
    PointerCallback cancel;
    PointerCallback longP;
    Action startAnim;
    Action endAnim;
    Action cancelAnim;

    // After a click, pass the release on to the node behind.
    bool canPenetrate = false;

    // Whether the event trigger is enabled. With it disabled the node neither
    // reports gestures nor blocks them.
    bool Trigger() const { return m_trigger; }
    void setTrigger(bool trigger);

    // Sends the release to the first node behind the event's current hit.
    void PenetrateEvent(PointerEvent& event);

protected:
    void Awake() override;

private:
    VELNOR_COMPONENT_FRIEND(Touch);

    void makeHitTestable();
    void OnClickDown(PointerEvent& event);
    void OnClickEnd(PointerEvent& event);
    void OnDrag(PointerEvent& event);
    void OnClickCancel(PointerEvent& event);
    Routine CheckLongClick(PointerEvent event);
    void LongClick(PointerEvent& event);
    void stopLongClickCheck();

    bool moveCancel() const { return m_moveCancel; }
    void setMoveCancel(bool moveCancel) { m_moveCancel = moveCancel; }

    Ref<EventTrigger> m_eventTrigger;
    // The press animation is running and has not been ended by a drag.
    bool m_animStart = false;
    // Set when a long press fired with canLongPressEnd.
    bool m_longPressEnd = false;
    bool m_trigger = true;
    // The pointer leaving cancels even a dragged press.
    bool m_moveCancel = false;
    RoutineHandle m_longClickCheck;
    // The node id under which GetTouch registered this component, or 0.
    int64_t m_registeredAs = 0;

    friend Touch* GetTouch(Node* node, bool isVisiable);

    // How many nodes the registry holds; for tests.
    size_t registeredTouches();
};

// The node's touch component: the one registered for the node, else the
// node's own, else a new one (whose isVisible is then set to `isVisiable`).
// Repeated calls are answered from a registry without searching the node.
Touch* GetTouch(Node* node, bool isVisiable);

// How many nodes the registry holds; for tests.
size_t registeredTouches();

} // namespace Tool
