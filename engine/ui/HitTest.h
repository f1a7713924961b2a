#pragma once

#include "engine/ui/Geometry.h"
#include "engine/ui/PointerEvent.h"

#include <vector>

class Node;
class RectTransform;

// Finds what lies under a point of the screen, front to back in draw order
// (the reverse of tree order). A node is hit through a live graphic that is a
// raycast target and contains the point, when every mask on it and above it
// lets the point through and every canvas group above it blocks raycasts.
// Screen positions are pixels with the origin at the bottom-left corner.
namespace HitTest {
// The front-most hit; invalid when nothing takes hits at the point.
RaycastResult raycast(Vec2 screenPosition);
// Every hit at the point, front to back.
void raycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out);

// A screen position in the canvas units of the canvas that `node` is on;
// the position unchanged when the node is on no canvas.
Vec2 screenToWorld(const Node* node, Vec2 screenPosition);
// A screen position in the local space of a rectangle (origin at its pivot).
Vec2 screenToLocal(const RectTransform& rect, Vec2 screenPosition);
} // namespace HitTest
