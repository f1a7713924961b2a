/*
 * Passes every drag step on to Scroll and keeps IsMove raised from the drag's start to its end, so
 * that a click arriving in between does not reach End.
 */
#include "ui/widgets/OutScroll.h"

#include "engine/res/ComponentRegistry.h"
#include "ui/widgets/DragRouting.h"

VELNOR_COMPONENT(OutScroll, field("Scroll", &OutScroll::Scroll), field("IsMove", &OutScroll::IsMove));

void OutScroll::onBeginDrag(PointerEvent& event) {
    IsMove = true;
    DragRouting::forward(Scroll, &ScrollRect::onBeginDrag, event);
}

void OutScroll::onDrag(PointerEvent& event) {
    DragRouting::forward(Scroll, &ScrollRect::onDrag, event);
}

void OutScroll::onEndDrag(PointerEvent& event) {
    DragRouting::forward(Scroll, &ScrollRect::onEndDrag, event);
    IsMove = false;
}

void OutScroll::onPointerClick(PointerEvent& event) {
    // End may be unset; the click is then ignored.
    if (!IsMove && End)
        End(event);
}
