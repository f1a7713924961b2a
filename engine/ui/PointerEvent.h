#pragma once

#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Geometry.h"

#include <cstdint>
#include <vector>

// What hit testing found under a pointer: the front-most node whose graphic
// takes pointer hits, and the point in screen pixels and canvas units.
struct RaycastResult {
    Ref<Node> node;
    Vec2 screenPosition;
    Vec2 worldPosition;

    bool isValid() const { return static_cast<bool>(node); }
};

enum class PointerButton { Left, Right, Middle };

// The state of one pointer (a touch or the mouse) as handlers see it.
// Positions are screen pixels with the origin at the bottom-left corner and y
// pointing up, as UI coordinates do.
struct PointerEvent {
    // Touches count from 0; the mouse buttons are negative (see EventSystem).
    int pointerId = 0;
    PointerButton button = PointerButton::Left;

    Vec2 position;
    // The movement since the previous event of this pointer.
    Vec2 delta;
    Vec2 pressPosition;
    // Wheel steps; positive y is a turn away from the user.
    Vec2 scrollDelta;

    // The node that took the press and receives the release; null once
    // another node has taken the drag.
    Ref<Node> pointerPress;
    // The node hit at the press, whether or not it takes presses.
    Ref<Node> rawPointerPress;
    // The node that takes the drag of this press, if any node does.
    Ref<Node> pointerDrag;
    // The deepest node the pointer is over, and every node from it up that
    // has been told the pointer entered.
    Ref<Node> pointerEnter;
    std::vector<Ref<Node>> hovered;

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The camera that saw the press; the UI camera is 0.
    int pressEventCamera = 0;

    bool eligibleForClick = false;
    bool dragging = false;
    // A handler may clear this at initialise-potential-drag to start its drag
    // at the first movement.
    bool useDragThreshold = true;
    // Set by a handler that consumed the event.
    bool used = false;

    void use() { used = true; }
    bool isPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool isScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};
