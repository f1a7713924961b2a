#pragma once

#include "engine/ui/LayoutInterfaces.h"

#include <cstdint>

class Component;
class Node;

// The sizes a node asks for, combined from its layout elements: for each
// property the value of the highest-priority component that asks for one,
// the largest among equals, and 0 when none asks.
namespace LayoutUtility {
float minSize(RectTransform& rect, Axis axis);
// Never below the minimum.
float preferredSize(RectTransform& rect, Axis axis);
float flexibleSize(RectTransform& rect, Axis axis);
float size(RectTransform& rect, LayoutProperty property, Axis axis);

// Whether a component takes part in the running pass: live, or, in a pass
// that includes hidden nodes, enabled.
bool takesPart(const Component& component);
// Whether a child counts in its parent's layout group: shown, a UI node, and
// not taken out by an ignoring component.
bool countsInGroup(const Node& child);
} // namespace LayoutUtility

// One layout pass: sizes read during it are worked out once and kept until it
// ends. Passes nest; an inner one shares the outer one's values. Reads outside
// any pass open a pass of their own.
class LayoutPass {
public:
    explicit LayoutPass(HiddenNodes hidden = HiddenNodes::Skip);
    ~LayoutPass();
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;

    // Changes with every outermost pass; components keep values they worked
    // out for the pass with this id.
    static uint64_t id();
    static HiddenNodes hiddenNodes();
};
