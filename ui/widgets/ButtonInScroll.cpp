#include "ui/widgets/ButtonInScroll.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "ui/widgets/DragRouting.h"
#include "ui/widgets/DragScrollViewTool.h"
#include "ui/widgets/Touch.h"

VELNOR_COMPONENT(ButtonInScroll, field("inScroll", &ButtonInScroll::inScroll),
                 field("inScroll2", &ButtonInScroll::inScroll2),
                 field("outScroll", &ButtonInScroll::outScroll),
                 field("isVertical", &ButtonInScroll::isVertical));

void ButtonInScroll::Start() {
    const Ref<ScrollRect>& first = inScroll ? inScroll : outScroll;
    if (ScrollRect* scroll = first.get())
        m_dragTool = scroll->node()->getComponent<DragScrollViewTool>();
    m_isCustomize = static_cast<bool>(m_dragTool);
}

bool ButtonInScroll::hasDragTool() const {
    return m_isCustomize && m_dragTool;
}

// With a drag tool only the first inner view is driven.
void ButtonInScroll::forwardInner(void (ScrollRect::*handler)(PointerEvent&), PointerEvent& event) {
    DragRouting::forward(inScroll, handler, event);
    if (!hasDragTool())
        DragRouting::forward(inScroll2, handler, event);
}

// After a long press the whole drag is left alone, its start included, so that
// no scroll view is left in the middle of a drag whose end it never gets.
void ButtonInScroll::onBeginDrag(PointerEvent& event) {
    const Vec2 delta = DragRouting::firstMovement();
    m_touch = node()->getComponent<Tool::Touch>();
    m_afterLongPress = m_touch && m_touch->longPress;
    if (m_afterLongPress)
        return;
    m_isSelf = DragRouting::runsAlong(delta, isVertical);
    if (!m_isSelf) {
        DragRouting::forward(outScroll, &ScrollRect::onBeginDrag, event);
        return;
    }
    (isVertical ? m_moveY : m_moveX) = true;
    forwardInner(&ScrollRect::onBeginDrag, event);
}

void ButtonInScroll::onDrag(PointerEvent& event) {
    if (m_afterLongPress)
        return;
    if (!m_isSelf) {
        DragRouting::forward(outScroll, &ScrollRect::onDrag, event);
        return;
    }
    if (DragScrollViewTool* tool = hasDragTool() ? m_dragTool.get() : nullptr)
        tool->onDrag(event);
    forwardInner(&ScrollRect::onDrag, event);
}

void ButtonInScroll::onEndDrag(PointerEvent& event) {
    if (m_afterLongPress)
        return;
    if (m_isSelf) {
        // The tool sets the release speed before the view ends its drag.
        if (DragScrollViewTool* tool = hasDragTool() ? m_dragTool.get() : nullptr)
            tool->onEndDrag(event);
        forwardInner(&ScrollRect::onEndDrag, event);
        DragRouting::reportOffsets(event, m_moveX, m_moveY, OnPositionX, OnPositionY);
    } else {
        DragRouting::forward(outScroll, &ScrollRect::onEndDrag, event);
    }
    m_moveX = false;
    m_moveY = false;
}
