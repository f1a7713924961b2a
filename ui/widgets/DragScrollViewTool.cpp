/*
 * Measures the last vertical stroke of a drag and turns it into the scroll view's speed. onDrag
 * marks where and when the stroke began, and onEndDrag works out the speed from that mark.
 */
#include "ui/widgets/DragScrollViewTool.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollRect.h"

#include <string>

VELNOR_COMPONENT(DragScrollViewTool, field("velocity", &DragScrollViewTool::velocity));

void DragScrollViewTool::Awake() {
    m_myScrollView = node()->getComponentInParent<ScrollRect>();
}

void DragScrollViewTool::onBeginDrag(PointerEvent&) {}

void DragScrollViewTool::onDrag(PointerEvent& event) {
    const float v = event.delta.y;
    // Movement in the same direction falls through to the return, so the mark stays at the last
    // reversal.
    if (v > 0 && m_lastForward != Up)
        m_lastForward = Up;
    else if (v < 0 && m_lastForward != Down)
        m_lastForward = Down;
    else
        return;
    m_lastTime = Time::time();
    m_lastPos = event.position;
}

void DragScrollViewTool::onEndDrag(PointerEvent& event) {
    const bool stroked = m_lastForward != None;
    // Reset before the early returns, so that the next drag starts without a stroke.
    m_lastForward = None;
    ScrollRect* scroll = m_myScrollView.get();
    const double dt = Time::time() - m_lastTime;
    if (!scroll || !stroked || dt <= 0)
        return;
    if (velocity <= 0) {
        Debug::LogError("DragScrollViewTool on \"" + node()->name() + "\": velocity must be above 0, not " +
                        std::to_string(velocity));
        return;
    }
    const Vec2 moved = event.position - m_lastPos;
    // With 300 pixels moved in 0.5 seconds and a divisor of 3, the factor is 2 / 0.5 / 3 = 1.33
    // and the speed 400.
    scroll->setVelocity(moved * static_cast<float>(2 / dt / velocity));
}
