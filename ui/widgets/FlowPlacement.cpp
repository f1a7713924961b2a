/*
 * Places children in one pass, keeping the x of the next child, the top of the current line and
 * the height of its tallest child. With no shown children the group's height becomes 0.
 */
#include "ui/widgets/FlowPlacement.h"

#include "engine/core/Node.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

float flowChildren(RectTransform& group, float spacing, float lineSpacing) {
    const float width = group.size().x;
    float x = 0, lineTop = 0, lineHeight = 0;
    for (size_t i = 0; i < group.node()->childCount(); ++i) {
        Node* child = group.node()->child(i);
        RectTransform* rect = RectTransform::of(child);
        if (!child->activeSelf() || !rect)
            continue;
        const float childWidth = std::min(LayoutUtility::preferredSize(*rect, Axis::Horizontal), width);
        // Read before the anchors change, because the size of a stretched rect depends on them.
        const float childHeight = rect->size().y;
        // In a group 300 wide with spacing 10, widths 120, 120 and 100 put the third child at x =
        // 260; 360 passes 300, so it wraps.
        if (x > 0 && x + childWidth > width) {
            lineTop += lineHeight + lineSpacing;
            x = lineHeight = 0;
        }
        rect->setAnchorMin({0, 1});
        rect->setAnchorMax({0, 1});
        rect->setPivot({0, 1});
        rect->setSizeDelta({childWidth, childHeight});
        rect->setAnchoredPosition({x, -lineTop});
        x += childWidth + spacing;
        lineHeight = std::max(lineHeight, childHeight);
    }
    const float height = lineTop + lineHeight;
    group.setSizeWithCurrentAnchors(Axis::Vertical, height);
    return height;
}
