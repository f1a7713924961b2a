/*
 * Places and sizes a node's children in a row or column, and works out the space the group asks
 * its own parent for. Across the stacking axis setLayout fits each child by itself; along it, the
 * children share the room according to the group's totals. Both ways read the children through
 * childSizes. The child list and the totals are kept per layout pass, so the code that uses them
 * runs inside a LayoutPass. Setters store a changed value and mark the layout.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/TextAnchorNames.h"

#include <algorithm>

using Group = HorizontalOrVerticalLayoutGroup;
VELNOR_COMPONENT(
    HorizontalOrVerticalLayoutGroup, field("paddingLeft", &Group::paddingLeft, &Group::setPaddingLeft),
    field("paddingRight", &Group::paddingRight, &Group::setPaddingRight),
    field("paddingTop", &Group::paddingTop, &Group::setPaddingTop),
    field("paddingBottom", &Group::paddingBottom, &Group::setPaddingBottom),
    field("spacing", &Group::spacing, &Group::setSpacing),
    field("childAlignment", &Group::childAlignment, &Group::setChildAlignment),
    field("childControlWidth", &Group::childControlWidth, &Group::setChildControlWidth),
    field("childControlHeight", &Group::childControlHeight, &Group::setChildControlHeight),
    field("childForceExpandWidth", &Group::childForceExpandWidth, &Group::setChildForceExpandWidth),
    field("childForceExpandHeight", &Group::childForceExpandHeight, &Group::setChildForceExpandHeight));
// The two concrete groups add no fields of their own; they differ only in the stacking axis their
// constructors pass on.
VELNOR_COMPONENT(HorizontalLayoutGroup, inherits<HorizontalOrVerticalLayoutGroup>());
VELNOR_COMPONENT(VerticalLayoutGroup, inherits<HorizontalOrVerticalLayoutGroup>());

namespace {
constexpr Axis axisOf(int index) {
    return index == 0 ? Axis::Horizontal : Axis::Vertical;
}
} // namespace

// The four side setters come through here with a whole new padding, so one comparison decides
// whether to mark.
void Group::setPadding(Padding padding) {
    if (padding == m_padding)
        return;
    m_padding = padding;
    setDirty();
}

void Group::setPaddingLeft(float value) {
    // The braces fill Padding in its declared order: left, right, top, bottom.
    setPadding({value, m_padding.right, m_padding.top, m_padding.bottom});
}

void Group::setPaddingRight(float value) {
    setPadding({m_padding.left, value, m_padding.top, m_padding.bottom});
}

void Group::setPaddingTop(float value) {
    setPadding({m_padding.left, m_padding.right, value, m_padding.bottom});
}

void Group::setPaddingBottom(float value) {
    setPadding({m_padding.left, m_padding.right, m_padding.top, value});
}

void Group::setSpacing(float spacing) {
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    setDirty();
}

void Group::setChildAlignment(TextAnchor alignment) {
    if (alignment == m_childAlignment)
        return;
    m_childAlignment = alignment;
    setDirty();
}

void Group::setChildControlWidth(bool control) {
    setBool(m_childControl[0], control);
}

void Group::setChildControlHeight(bool control) {
    setBool(m_childControl[1], control);
}

void Group::setChildForceExpandWidth(bool expand) {
    setBool(m_childForceExpand[0], expand);
}

void Group::setChildForceExpandHeight(bool expand) {
    setBool(m_childForceExpand[1], expand);
}

void Group::setBool(bool& field, bool value) {
    if (value == field)
        return;
    field = value;
    setDirty();
}

// A node on its way out may lose its children too, and needs no new layout for that.
void Group::OnTransformChildrenChanged() {
    if (!node()->destroyPending())
        setDirty();
}

float Group::layoutValue(LayoutProperty property, Axis axis) {
    return total(property, axisIndex(axis));
}

// The list is rebuilt when the pass id differs from the one it was made for. The pointers are
// plain ones, so they are meant for use within that pass; a child added or hidden during it is
// noticed in the next.
const std::vector<RectTransform*>& Group::children() {
    if (m_childrenPass != LayoutPass::id()) {
        m_childrenPass = LayoutPass::id();
        m_children.clear();
        for (size_t i = 0; i < node()->childCount(); ++i) {
            const Node* child = node()->child(i);
            if (LayoutUtility::countsInGroup(*child))
                m_children.push_back(RectTransform::of(child));
        }
    }
    return m_children;
}

float Group::uncontrolledSize(RectTransform& child, int axis) {
    // A child that fits its own size gets that size later in this rebuild;
    // placing it by its current size would leave the stale one in the group.
    if (auto* fitter = child.node()->getComponent<ContentSizeFitter>();
        fitter && LayoutUtility::takesPart(*fitter))
        if (auto fitted = fitter->fittedSize(axisOf(axis)))
            return *fitted;
    return child.size()[axis];
}

Group::ChildSizes Group::childSizes(RectTransform& child, int axis, bool needPreferred) {
    ChildSizes sizes{};
    const Axis a = axisOf(axis);
    if (m_childControl[axis]) {
        sizes.min = LayoutUtility::minSize(child, a);
        // Without needPreferred the minimum stands in, which avoids measuring text. Such a result
        // must not be read as a real preferred size.
        sizes.preferred = needPreferred ? LayoutUtility::preferredSize(child, a) : sizes.min;
        sizes.flexible = LayoutUtility::flexibleSize(child, a);
    } else {
        // Minimum and preferred are both the child's own size, so the sharing of space can never
        // squeeze its slot below that size.
        sizes.min = uncontrolledSize(child, axis);
        sizes.preferred = sizes.min;
        sizes.flexible = 0;
    }
    // Raises the share to 1 but leaves a larger one alone: 0 becomes 1, 3 stays 3. This applies to
    // uncontrolled children too, whose slot then grows while they keep their size.
    if (m_childForceExpand[axis] && sizes.flexible < 1)
        sizes.flexible = 1;
    return sizes;
}

float Group::total(LayoutProperty property, int axis) {
    // Opened here as well because layoutValue can be called from outside setLayout, and the caches
    // below are keyed by the pass id.
    LayoutPass pass;
    if (m_totalsPass[axis] != LayoutPass::id()) {
        m_totalsPass[axis] = LayoutPass::id();
        m_knownTotals[axis] = 0;
    }
    const int p = static_cast<int>(property);
    // One bit per property: Min is 1, Preferred 2, Flexible 4. A value of 3 means that minimum and
    // preferred are known and flexible has yet to be computed.
    const auto bit = static_cast<uint8_t>(1u << p);
    if (!(m_knownTotals[axis] & bit)) {
        m_totals[axis][p] = computeTotal(property, axis);
        m_knownTotals[axis] |= bit;
    }
    return m_totals[axis][p];
}

// Along the stacking axis the children add up; across it the largest counts. With padding 10 + 10,
// spacing 5 and three children of minimum 30, the minimum is 20 + 90 + 10 = 120 along the axis and
// 30 + 20 = 50 across it. An empty group asks for its padding, and for 0 flexible.
float Group::computeTotal(LayoutProperty property, int axis) {
    const bool stacking = axis == axisIndex(m_stacking);
    const float combinedPadding = axis == 0 ? m_padding.horizontal() : m_padding.vertical();
    const auto& rects = children();
    float result = property == LayoutProperty::Flexible ? 0 : combinedPadding;
    for (RectTransform* child : rects) {
        const ChildSizes sizes = childSizes(*child, axis, property == LayoutProperty::Preferred);
        const float value = property == LayoutProperty::Min         ? sizes.min
                            : property == LayoutProperty::Preferred ? sizes.preferred
                                                                    : sizes.flexible;
        if (!stacking) {
            const float padded = property == LayoutProperty::Flexible ? value : value + combinedPadding;
            result = std::max(result, padded);
        } else {
            result += value;
        }
    }
    // The size check also keeps the unsigned subtraction from wrapping round when there are no
    // children.
    if (stacking && property != LayoutProperty::Flexible && rects.size() > 1)
        result += m_spacing * static_cast<float>(rects.size() - 1);
    // Preferred is never below the minimum; setLayout relies on this when it divides by their
    // difference.
    if (property == LayoutProperty::Preferred)
        result = std::max(result, total(LayoutProperty::Min, axis));
    return result;
}

float Group::alignmentOnAxis(int axis) const {
    // Anchor values run in rows of three: the remainder is the column, the quotient the row. Value
    // 5 gives 5 % 3 = 2, so 1.0 horizontally, and 5 / 3 = 1, so 0.5 vertically.
    const int anchor = static_cast<int>(m_childAlignment);
    return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f : static_cast<float>(anchor / 3) * 0.5f;
}

float Group::startOffset(int axis, float requiredSpaceWithoutPadding) {
    const float combinedPadding = axis == 0 ? m_padding.horizontal() : m_padding.vertical();
    const float available = rectTransform()->size()[axis];
    // In a width of 200 with padding 10 + 10 and 100 required, the surplus is 80; centred, the
    // content starts at 10 + 40 = 50. If the content is too large the surplus is negative, and
    // centred content sticks out equally on both sides.
    const float surplus = available - (requiredSpaceWithoutPadding + combinedPadding);
    return (axis == 0 ? m_padding.left : m_padding.top) + surplus * alignmentOnAxis(axis);
}

// Positions run from the left edge and from the top edge, inwards.
void Group::placeChild(RectTransform& child, int axis, float position, float size) {
    child.setInsetAndSizeFromParentEdge(axis == 0 ? Edge::Left : Edge::Top, position, size);
}

void Group::setLayout(Axis axisValue) {
    LayoutPass pass;
    const int axis = axisIndex(axisValue);
    const float size = rectTransform()->size()[axis];
    const bool control = m_childControl[axis];
    const float alignment = alignmentOnAxis(axis);
    const auto& rects = children();

    if (axis != axisIndex(m_stacking)) {
        const float innerSize = size - (axis == 0 ? m_padding.horizontal() : m_padding.vertical());
        for (RectTransform* child : rects) {
            // A flexible child fills the row, so its preferred size is not needed.
            ChildSizes sizes = childSizes(*child, axis, false);
            if (sizes.flexible <= 0)
                sizes = childSizes(*child, axis, true);
            // With an inner size of 100, a child of minimum 20 and preferred 60 gets 60, or the
            // full 100 if it is flexible. One with minimum 120 gets 120 and overflows.
            const float maxSpace = sizes.flexible > 0 ? size : sizes.preferred;
            const float required = innerSize < sizes.min  ? sizes.min
                                   : innerSize > maxSpace ? maxSpace
                                                          : innerSize;
            const float start = startOffset(axis, required);
            if (control) {
                placeChild(*child, axis, start, required);
            } else {
                // The child keeps its size and is aligned within its slot: 40 in a slot of 100,
                // centred, moves in by 30.
                const float current = uncontrolledSize(*child, axis);
                placeChild(*child, axis, start + (required - current) * alignment, current);
            }
        }
        return;
    }

    float position = axis == 0 ? m_padding.left : m_padding.top;
    float flexibleMultiplier = 0;
    const float totalMin = total(LayoutProperty::Min, axis);
    const float totalPreferred = total(LayoutProperty::Preferred, axis);
    const float totalFlexible = total(LayoutProperty::Flexible, axis);
    const float surplus = size - totalPreferred;
    // Surplus is room beyond the preferred total and is split by flexible share: 90 left over for
    // shares 1 and 2 gives a multiplier of 30, so 30 and 60 extra.
    if (surplus > 0) {
        // Nobody takes the surplus, so the whole block is aligned instead. The total includes the
        // padding, which startOffset adds by itself, so it is taken off first.
        if (totalFlexible == 0)
            position = startOffset(axis, totalPreferred -
                                             (axis == 0 ? m_padding.horizontal() : m_padding.vertical()));
        else
            flexibleMultiplier = surplus / totalFlexible;
    }
    // How far the children get from minimum to preferred. With size 150, minimum 100 and preferred
    // 200 it is 0.5, so a child asking for 40 to 80 gets 60. Below the minimum it stays 0 and the
    // children overflow. Equal totals are left out to avoid dividing by zero.
    float minToPreferred = 0;
    if (totalMin != totalPreferred)
        minToPreferred = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : rects) {
        const ChildSizes sizes = childSizes(*child, axis, true);
        const float childSize =
            sizes.min + (sizes.preferred - sizes.min) * minToPreferred + sizes.flexible * flexibleMultiplier;
        if (control) {
            placeChild(*child, axis, position, childSize);
        } else {
            const float current = uncontrolledSize(*child, axis);
            placeChild(*child, axis, position + (childSize - current) * alignment, current);
        }
        // Moves on by the slot, not by the size an uncontrolled child kept, so the next child
        // starts after the full share.
        position += childSize + m_spacing;
    }
}
