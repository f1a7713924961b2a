#pragma once

#include "engine/ui/RectTransform.h"

// The protocol between layout components. Layout runs in two passes, width
// first and height second, each from the layout root down: controllers set
// sizes and positions, and read the sizes that elements ask for, which are
// worked out when first read and kept until the pass ends.

enum class LayoutProperty { Min, Preferred, Flexible };

// Whether a rebuild also lays out nodes that are hidden (inactive), with
// components that are enabled but not live.
enum class HiddenNodes { Skip, Include };

// A component that asks for a size on behalf of its node.
class ILayoutElement {
public:
    // The size asked for on one axis; a negative value asks for nothing.
    virtual float layoutValue(LayoutProperty property, Axis axis) = 0;
    // When several components of one node ask, the highest priority wins.
    virtual int layoutPriority() const { return 0; }

protected:
    ~ILayoutElement() = default;
};

// A component that sets sizes or positions during a rebuild.
class ILayoutController {
public:
    virtual void setLayout(Axis axis) = 0;

protected:
    ~ILayoutController() = default;
};

// A controller of its own node's rectangle; runs before the node's groups.
class ILayoutSelfController : public ILayoutController {
protected:
    ~ILayoutSelfController() = default;
};

// A controller of the rectangles of its node's children.
class ILayoutGroup : public ILayoutController {
protected:
    ~ILayoutGroup() = default;
};

// A component that can take its node out of its parent's layout group.
class ILayoutIgnorer {
public:
    virtual bool ignoreLayout() const = 0;

protected:
    ~ILayoutIgnorer() = default;
};

constexpr int axisIndex(Axis axis) {
    return axis == Axis::Horizontal ? 0 : 1;
}
