/*
 * Passes a node's pointer events to the callbacks stored under their kind. ExecuteEvents first
 * asks takesPointerEvent whether the trigger wants a handler; if so, the handler method hands its
 * kind to execute, which runs the matching entries. A click then also reaches onClick, which is
 * kept apart from the entries.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/res/ComponentRegistry.h"

#include <algorithm>

VELNOR_COMPONENT(EventTrigger, event("onClick", &EventTrigger::onClick));

void EventTrigger::addListener(EventTriggerType type, Hook<PointerEvent&>::Function callback) {
    for (Entry& entry : m_triggers) {
        if (entry.eventID == type) {
            entry.callback.add(std::move(callback));
            return;
        }
    }
    // A new kind goes to the back, so the entries already there keep their order and their place
    // in memory.
    m_triggers.push_back({type, {}});
    m_triggers.back().callback.add(std::move(callback));
}

bool EventTrigger::hasEntry(EventTriggerType type) const {
    return std::any_of(m_triggers.begin(), m_triggers.end(),
                       [type](const Entry& entry) { return entry.eventID == type; });
}

bool EventTrigger::takesPointerEvent(const std::type_info& handler) const {
    if (handler == typeid(IScrollHandler))
        return hasEntry(EventTriggerType::Scroll);
    // One drag entry claims all four drag handlers, so that a drag is not split between nodes.
    // With only an EndDrag entry the trigger still takes IDragHandler, and execute then finds no
    // Drag entry and calls nothing.
    if (handler == typeid(IInitializePotentialDragHandler) || handler == typeid(IBeginDragHandler) ||
        handler == typeid(IDragHandler) || handler == typeid(IEndDragHandler))
        return hasEntry(EventTriggerType::InitializePotentialDrag) || hasEntry(EventTriggerType::BeginDrag) ||
               hasEntry(EventTriggerType::Drag) || hasEntry(EventTriggerType::EndDrag);
    // onClick is not an entry, so a click has to be taken even when m_triggers is empty.
    return true;
}

void EventTrigger::execute(EventTriggerType type, PointerEvent& event) {
    // Entries added by a callback are first run by the next event.
    const size_t count = m_triggers.size();
    // The current size is checked as well, because a callback can shorten the deque through
    // triggers(). An index is used since adding entries invalidates a deque's iterators.
    for (size_t i = 0; i < count && i < m_triggers.size(); ++i)
        if (m_triggers[i].eventID == type)
            m_triggers[i].callback.invoke(event);
}

void EventTrigger::onPointerEnter(PointerEvent& event) {
    execute(EventTriggerType::PointerEnter, event);
}

void EventTrigger::onPointerExit(PointerEvent& event) {
    execute(EventTriggerType::PointerExit, event);
}

void EventTrigger::onPointerDown(PointerEvent& event) {
    execute(EventTriggerType::PointerDown, event);
}

void EventTrigger::onPointerUp(PointerEvent& event) {
    execute(EventTriggerType::PointerUp, event);
}

void EventTrigger::onPointerClick(PointerEvent& event) {
    execute(EventTriggerType::PointerClick, event);
    onClick.invoke(event);
}

void EventTrigger::onInitializePotentialDrag(PointerEvent& event) {
    execute(EventTriggerType::InitializePotentialDrag, event);
}

void EventTrigger::onBeginDrag(PointerEvent& event) {
    execute(EventTriggerType::BeginDrag, event);
}

void EventTrigger::onDrag(PointerEvent& event) {
    execute(EventTriggerType::Drag, event);
}

void EventTrigger::onEndDrag(PointerEvent& event) {
    execute(EventTriggerType::EndDrag, event);
}

void EventTrigger::onScroll(PointerEvent& event) {
    execute(EventTriggerType::Scroll, event);
}
