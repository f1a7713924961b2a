#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollRect.h"

#include <functional>

// What the components that hand drags to scroll views of their choosing share.
namespace DragRouting {

using Handler = void (ScrollRect::*)(PointerEvent&);

// Calls the scroll view's own handler with the event; an absent view is skipped.
inline void forward(const Ref<ScrollRect>& scroll, Handler handler, PointerEvent& event) {
    if (ScrollRect* view = scroll.get())
        (view->*handler)(event);
}

// Whether a drag whose first movement is `delta` runs along a view scrolling
// vertically (or horizontally). Exact diagonals run along neither.
bool runsAlong(Vec2 delta, bool vertical);

// The first touch's movement in the last frame, which decides a drag's direction.
Vec2 firstMovement();

// After a drag that the inner side took, reports how far the pointer went from
// press to release on the axis it took it along.
void reportOffsets(const PointerEvent& event, bool moveX, bool moveY,
                   const std::function<void(float)>& onPositionX,
                   const std::function<void(float)>& onPositionY);

} // namespace DragRouting
