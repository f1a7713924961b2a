/*
 * Routes a drag either to the scroll view on this node or to parentScroll. The choice is made
 * once, in onBeginDrag, and kept in m_isSelf for the later steps, so a drag that changes direction
 * stays with the view that got its start.
 */
#include "ui/widgets/MoreScroll.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "ui/widgets/DragRouting.h"

VELNOR_COMPONENT(MoreScroll, field("parentScroll", &MoreScroll::parentScroll),
                 field("isVertical", &MoreScroll::isVertical));

void MoreScroll::Start() {
    m_selfScroll = node()->getComponent<ScrollRect>();
}

void MoreScroll::onBeginDrag(PointerEvent& event) {
    m_isSelf = DragRouting::runsAlong(DragRouting::firstMovement(), isVertical);
    if (!m_isSelf) {
        DragRouting::forward(parentScroll, &ScrollRect::onBeginDrag, event);
        return;
    }
    (isVertical ? m_moveY : m_moveX) = true;
    DragRouting::forward(m_selfScroll, &ScrollRect::onBeginDrag, event);
}

void MoreScroll::onDrag(PointerEvent& event) {
    if (m_isSelf) {
        DragRouting::forward(m_selfScroll, &ScrollRect::onDrag, event);
        return;
    }
    // This view receives the drag on its own node as well.
    if (ScrollRect* self = m_selfScroll.get())
        self->setEnabled(false);
    DragRouting::forward(parentScroll, &ScrollRect::onDrag, event);
}

void MoreScroll::onEndDrag(PointerEvent& event) {
    if (m_isSelf) {
        DragRouting::forward(m_selfScroll, &ScrollRect::onEndDrag, event);
        // m_moveX or m_moveY was raised at the start of the drag, and only for this view's own
        // drags, so the parent's drags report no offsets.
        DragRouting::reportOffsets(event, m_moveX, m_moveY, OnPositionX, OnPositionY);
    } else {
        if (ScrollRect* self = m_selfScroll.get())
            self->setEnabled(true);
        DragRouting::forward(parentScroll, &ScrollRect::onEndDrag, event);
    }
    // Cleared on both paths, so that an axis flag does not carry over into the next drag.
    m_moveX = false;
    m_moveY = false;
}
