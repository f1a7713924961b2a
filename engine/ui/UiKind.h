#pragma once

#include "engine/core/Node.h"

#include <cstdint>

// The UI kinds that the drawing, hit-testing and layout walks look for on
// every node. Each class below sets its bit when it is made and names it as
// `uiKind`, so findUiPart needs no dynamic_cast.
namespace UiKind {
constexpr uint8_t Rect = 1 << 0;
constexpr uint8_t Graphic = 1 << 1;
constexpr uint8_t Text = 1 << 2;
constexpr uint8_t Canvas = 1 << 3;
constexpr uint8_t Group = 1 << 4;
constexpr uint8_t Mask = 1 << 5;
// Not a part: a component whose node is left out of the picture until the
// component has started, so that nothing is seen of it before its set-up.
constexpr uint8_t ShownAfterStart = 1 << 6;
} // namespace UiKind

// The node's first component of kind T (RectTransform, Graphic, Text, Canvas,
// CanvasGroup or RectMask); null when it has none.
template <class T>
T* findUiPart(const Node& node) {
    for (size_t i = 0; i < node.componentCount(); ++i)
        if (Component* component = node.component(i); component->kindBits() & T::uiKind)
            return static_cast<T*>(component);
    return nullptr;
}

// Whether a component on the node keeps it out of the picture (ShownAfterStart).
inline bool waitsForStart(const Node& node) {
    for (size_t i = 0; i < node.componentCount(); ++i)
        if (const Component* component = node.component(i); component->kindBits() & UiKind::ShownAfterStart &&
                                                            !component->started() &&
                                                            component->isActiveAndEnabled())
            return true;
    return false;
}
