#pragma once

#include "engine/ui/Geometry.h"

// Turns pointer input into pointer events. Input is queued as it arrives, in
// screen pixels with the origin at the top-left corner, and dispatched in
// order at FramePhase::Input:
//
// - a press goes to the first node up from the hit that takes presses (or,
//   failing that, clicks), and an initialise-potential-drag to the first node
//   up from the hit that takes drags;
// - once the pointer has moved dragThreshold() pixels from the press, that
//   node gets begin drag and then a drag for every move; if it is not the
//   pressed node, the pressed node gets its release at once and no click;
// - the release goes to the pressed node, then a click when the pointer is
//   over the node the press went to, then end drag;
// - enter and leave follow the pointer from node to node (every node from the
//   hit up to the first one the pointer was already over); a touch also gets
//   a leave for all of them after its release;
// - the wheel goes to the first node up from the hit that takes it.
//
// Touches have ids from 0; the mouse is mousePointerId (its left button),
// with -2 and -3 for the right and middle buttons.
class EventSystem {
public:
    static constexpr int mousePointerId = -1;

    static void pointerDown(int pointerId, float x, float y);
    static void pointerMove(int pointerId, float x, float y);
    static void pointerUp(int pointerId, float x, float y);
    // `dy` wheel steps at the mouse position; positive turns away from the user.
    static void wheel(float x, float y, float dy);

    // The distance in pixels that starts a drag: 10 pixels at 160 dpi,
    // scaled with the screen's density, unless set.
    static float dragThreshold();
    // A value of 0 or less returns to the density-scaled default.
    static void setDragThreshold(float pixels);

    // How far the first touch moved during the last frame (y up), as seen
    // while the frame's input is dispatched and after. A pressed mouse button
    // counts as a touch. Zero when no touch is down.
    static Vec2 firstTouchDelta();

    // Dispatches the queued input. The frame's Input phase calls it.
    static void process();
};
