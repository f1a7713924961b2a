/*
 * Decides which way a drag runs and reports how far it went, for components that route drags
 * between scroll views.
 */
#include "ui/widgets/DragRouting.h"

#include "engine/ui/EventSystem.h"

#include <cmath>

namespace DragRouting {

bool runsAlong(Vec2 delta, bool vertical) {
    const float dx = std::fabs(delta.x);
    const float dy = std::fabs(delta.y);
    // The sign is ignored: (3, -5) runs along a vertical view, while (4, 4) fails both strict
    // comparisons.
    return vertical ? dx < dy : dx > dy;
}

Vec2 firstMovement() {
    return EventSystem::firstTouchDelta();
}

void reportOffsets(const PointerEvent& event, bool moveX, bool moveY,
                   const std::function<void(float)>& onPositionX,
                   const std::function<void(float)>& onPositionY) {
    if (moveX && onPositionX)
        onPositionX(event.position.x - event.pressPosition.x);
    if (moveY && onPositionY)
        onPositionY(event.position.y - event.pressPosition.y);
}

} // namespace DragRouting
