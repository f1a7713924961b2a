/*
 * Hands each drag phase to the base scroll view and then to its callback, which is tested first
 * because calling an empty std::function throws std::bad_function_call.
 */
#include "ui/widgets/ScrollRectEvent.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(ScrollRectEvent, inherits<ScrollRect>());

void ScrollRectEvent::onBeginDrag(PointerEvent& event) {
    ScrollRect::onBeginDrag(event);
    if (OnBeginDragEvt)
        OnBeginDragEvt(event);
}

void ScrollRectEvent::onDrag(PointerEvent& event) {
    ScrollRect::onDrag(event);
    if (OnDragEvt)
        OnDragEvt(event);
}

void ScrollRectEvent::onEndDrag(PointerEvent& event) {
    ScrollRect::onEndDrag(event);
    if (OnEndDragEvt)
        OnEndDragEvt(event);
}
