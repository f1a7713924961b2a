#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/PointerHandlers.h"

class ScrollRect;

// Gives a scroll view its release speed from the last stroke of a drag: the
// movement since the last reversal of vertical direction, over the game time
// it took, times 2 / velocity (two thirds of the stroke's average speed with
// the default divisor), in screen pixels per second on both axes.
class DragScrollViewTool : public Component,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler {
public:
    // The divisor of the release speed.
    int velocity = 3;

    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    // A drag without a vertical stroke, or one that ends with no game time
    // passed since its last reversal, has no measured speed: the scroll view
    // keeps the speed it measured itself.
    void onEndDrag(PointerEvent& event) override;

protected:
    void Awake() override;

private:
    enum Forward { None = -1, Down = 0, Up = 1 };

    // The nearest scroll view on the node or above it.
    Ref<ScrollRect> m_myScrollView;
    double m_lastTime = 0;
    Vec2 m_lastPos;
    Forward m_lastForward = None;
};
