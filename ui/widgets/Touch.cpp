/*
 * Turns a node's raw pointer events into gesture callbacks. Awake prepares the node and routes
 * four trigger events to handlers that work together through shared flags: a press resets them,
 * drags and exits change them, and the release reads them to choose between a click and no click.
 * A press may also start a timed routine that reports a long press unless it is stopped first.
 * GetTouch finds or creates the component and records it by node id.
 */
#include "ui/widgets/Touch.h"

#include "engine/core/Node.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cassert>
#include <unordered_map>
#include <vector>

VELNOR_ENUM_NAMES(Tool::TouchState, {"None", Tool::TouchState::None},
                  {"LongTouch", Tool::TouchState::LongTouch}, {"Move", Tool::TouchState::Move},
                  {"Cancel", Tool::TouchState::Cancel}, {"TouchStart", Tool::TouchState::TouchStart});

namespace Tool {

VELNOR_COMPONENT(Touch, field("isVisible", &Touch::isVisible), field("isCancel", &Touch::isCancel),
                 field("isTouch", &Touch::isTouch), field("isMove", &Touch::isMove),
                 field("cancelIsEnd", &Touch::cancelIsEnd), field("moveEnd", &Touch::moveEnd),
                 field("longPress", &Touch::longPress), field("canLongPressEnd", &Touch::canLongPressEnd),
                 field("userLongPress", &Touch::userLongPress), field("touchState", &Touch::touchState),
                 field("Trigger", &Touch::Trigger, &Touch::setTrigger),
                 field("moveCancel", &Touch::moveCancel, &Touch::setMoveCancel),
                 field("canPenetrate", &Touch::canPenetrate), event("start", &Touch::start),
                 event("end", &Touch::end), event("luaEnd", &Touch::luaEnd), event("move", &Touch::move),
                 event("cancel", &Touch::cancel), event("longP", &Touch::longP),
                 event("startAnim", &Touch::startAnim), event("endAnim", &Touch::endAnim),
                 event("cancelAnim", &Touch::cancelAnim));

namespace {

constexpr double kLongPressSeconds = 0.2;
// The colour of the invisible image that makes a node without a graphic hittable.
constexpr Color kHitAreaColor{171 / 255.0f, 205 / 255.0f, 239 / 255.0f, 0};

// Node instance id to its touch component. Entries are never removed: one
// whose component was destroyed reads as null and the node is looked at again.
std::unordered_map<int64_t, Ref<Touch>>& registry() {
    static std::unordered_map<int64_t, Ref<Touch>> touches;
    return touches;
}

} // namespace

// Before Awake there is no event trigger to switch, so the value is only stored and Awake applies
// it.
void Touch::setTrigger(bool trigger) {
    if (EventTrigger* eventTrigger = m_eventTrigger.get())
        eventTrigger->setEnabled(trigger);
    m_trigger = trigger;
}

// The registry forgets the component with it (also one never awoken).
Touch::~Touch() {
    if (m_registeredAs == 0)
        return;
    auto& touches = registry();
    // Erases only an entry that is dead or its own; one that GetTouch has since pointed at another
    // component of the node must survive.
    if (const auto entry = touches.find(m_registeredAs);
        entry != touches.end() && (!entry->second || entry->second.get() == this))
        touches.erase(entry);
}

void Touch::Awake() {
    makeHitTestable();

    EventTrigger* eventTrigger = node()->getComponent<EventTrigger>();
    if (!eventTrigger)
        eventTrigger = node()->addComponent<EventTrigger>();
    m_eventTrigger = eventTrigger;
    // Entries already on the trigger are dropped too, so listeners of other code must be added
    // after Awake to survive.
    eventTrigger->triggers().clear();
    eventTrigger->setEnabled(m_trigger);

    // The trigger may outlive this component on the node.
    const Ref<Touch> self(this);
    const auto route = [self](void (Touch::*handler)(PointerEvent&)) {
        return [self, handler](PointerEvent& event) {
            if (Touch* touch = self.get())
                (touch->*handler)(event);
        };
    };
    eventTrigger->addListener(EventTriggerType::PointerDown, route(&Touch::OnClickDown));
    eventTrigger->addListener(EventTriggerType::PointerUp, route(&Touch::OnClickEnd));
    eventTrigger->addListener(EventTriggerType::Drag, route(&Touch::OnDrag));
    eventTrigger->addListener(EventTriggerType::PointerExit, route(&Touch::OnClickCancel));

    if (cancelIsEnd) {
        // The hooks are read when the cancel happens, so an end callback set after Awake is still
        // called.
        cancel = [this](PointerEvent& event) {
            end(event);
            luaEnd(event);
        };
    }
}

void Touch::makeHitTestable() {
    if (!RectTransform::of(node()))
        return;
    Graphic* graphic = node()->getComponent<Image>();
    if (!graphic)
        graphic = node()->getComponent<RawImage>();
    // Text is looked up only after this, so a node showing just text keeps its colour even when
    // isVisible is false.
    if (graphic && !isVisible)
        graphic->setColor(graphic->color().withAlpha(0));
    if (!graphic)
        graphic = node()->getComponent<Text>();
    if (!graphic) {
        graphic = node()->addComponent<Image>();
        graphic->setColor(kHitAreaColor);
    }
    graphic->setRaycastTarget(true);
}

void Touch::OnClickDown(PointerEvent& event) {
    isCancel = false;
    isTouch = true;
    touchState = TouchState::None;
    startAnim();
    start(event);
    m_animStart = true;
    if (userLongPress) {
        // Two waits must not overlap: with presses at 0 s and 0.1 s and no release between, the
        // first wait would end at 0.2 s and report a long press only 0.1 s into the second.
        stopLongClickCheck();
        m_longClickCheck = startRoutine(CheckLongClick(event));
    }
}

// The event is copied: the pointer's own state moves on, or is gone, by the
// time the wait ends.
Routine Touch::CheckLongClick(PointerEvent event) {
    co_await WaitForSeconds{kLongPressSeconds};
    // OnClickCancel clears isTouch but leaves the wait running, so this test keeps a press that
    // the pointer left early from turning into a long press.
    if (isTouch)
        LongClick(event);
}

// A long press does not use up the press: an undragged one still ends in a click at release.
void Touch::LongClick(PointerEvent& event) {
    longPress = true;
    touchState = TouchState::LongTouch;
    longP(event);
    if (canLongPressEnd)
        m_longPressEnd = true;
}

void Touch::stopLongClickCheck() {
    if (m_longClickCheck) {
        stopRoutine(m_longClickCheck);
        m_longClickCheck = {};
    }
}

void Touch::OnDrag(PointerEvent& event) {
    // A drag step before the 0.2 s are over, say at 0.1 s, ends the chance of a long press.
    if (!longPress)
        stopLongClickCheck();
    if (isCancel)
        return;
    isMove = true;
    move(event);
    if (m_animStart) {
        m_animStart = false;
        endAnim();
    }
}

void Touch::OnClickCancel(PointerEvent& event) {
    // Once dragged, a press outlives the pointer leaving the node unless m_moveCancel is set; its
    // release then decides.
    if (isMove && !m_moveCancel)
        return;
    isCancel = true;
    longPress = false;
    if (isTouch) {
        cancelAnim();
        cancel(event);
        isTouch = false;
        isMove = false;
        m_longPressEnd = false;
    }
}

void Touch::OnClickEnd(PointerEvent& event) {
    isTouch = false;
    stopLongClickCheck();
    longPress = false;
    if (moveEnd || m_longPressEnd)
        isMove = false;
    if (isCancel || isMove) {
        isCancel = false;
    } else {
        end(event);
        luaEnd(event);
        isCancel = true;
        if (canPenetrate)
            PenetrateEvent(event);
    }
    // Runs for a cancelled press as well, which thus gets cancelAnim first and endAnim at its
    // release.
    endAnim();
    isMove = false;
    m_longPressEnd = false;
}

void Touch::PenetrateEvent(PointerEvent& event) {
    std::vector<RaycastResult> hits;
    HitTest::raycastAll(event.position, hits);
    const Node* current = event.pointerCurrentRaycast.node.get();
    for (const RaycastResult& hit : hits) {
        Node* receiver = hit.node.get();
        if (!receiver || receiver == current)
            continue;
        // A touch that got no press of its own may still have isCancel set from its last click,
        // which would make this release count as cancelled.
        if (Touch* touch = receiver->getComponent<Touch>())
            touch->isCancel = false;
        ExecuteEvents::execute(receiver, event, &IPointerUpHandler::onPointerUp);
        return;
    }
}

Touch* GetTouch(Node* node, bool isVisiable) {
    assert(node);
    auto& touches = registry();
    const int64_t id = node->instanceId();
    const auto registered = touches.find(id);
    Touch* touch = registered != touches.end() ? registered->second.get() : nullptr;
    if (!touch)
        touch = node->getComponent<Touch>();
    if (!touch) {
        touch = node->addComponent<Touch>();
        touch->isVisible = isVisiable;
    }
    // Also replaces an entry whose component is gone; m_registeredAs lets the destructor find the
    // entry again.
    if (registered == touches.end() || registered->second.get() != touch) {
        touches[id] = touch;
        touch->m_registeredAs = id;
    }
    return touch;
}

// Entries whose component is gone but not yet erased or replaced count as well.
size_t registeredTouches() {
    return registry().size();
}

} // namespace Tool
