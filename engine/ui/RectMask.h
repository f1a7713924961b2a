#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/UiKind.h"

#include <optional>

class Node;

// Clips the node's subtree to the node's rectangle: nothing of it is drawn,
// or hit by the pointer, outside. Masks nest: a node shows only inside every
// mask on it and above it.
class RectMask : public Component {
public:
    static constexpr uint8_t uiKind = UiKind::Mask;

    RectMask() { addKindBits(uiKind); }
    // False when a live mask on the node or above it leaves the world point out.
    static bool isVisibleThroughMasks(const Node* node, Vec2 worldPoint);
    // The world rectangle the masks on the node and above it leave visible
    // (the bounds of each mask, for rotated ones); none when no mask applies.
    static std::optional<Rect> clipRect(const Node* node);

protected:
    void OnEnable() override;
    void OnDisable() override;
};
