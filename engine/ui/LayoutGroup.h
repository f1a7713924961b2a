#pragma once

#include "engine/text/TextLayout.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutInterfaces.h"

#include <cstdint>
#include <vector>

struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    bool operator==(const Padding&) const = default;
};

// Places the shown children of its node in a row (horizontal) or a column
// (vertical), inside the padding, `spacing` apart, aligned by
// childAlignment when they do not fill the node. With childControlWidth or
// childControlHeight it also sizes them on that axis from what they ask for
// (min, preferred, flexible); with childForceExpand they share the room left
// over on that axis as if each were at least 1 flexible. The group asks its
// parent for the sizes that its children need.
class HorizontalOrVerticalLayoutGroup : public LayoutComponent, public ILayoutElement, public ILayoutGroup {
public:
    Padding padding() const { return m_padding; }
    void setPadding(Padding padding);
    float paddingLeft() const { return m_padding.left; }
    void setPaddingLeft(float value);
    float paddingRight() const { return m_padding.right; }
    void setPaddingRight(float value);
    float paddingTop() const { return m_padding.top; }
    void setPaddingTop(float value);
    float paddingBottom() const { return m_padding.bottom; }
    void setPaddingBottom(float value);
    float spacing() const { return m_spacing; }
    void setSpacing(float spacing);
    TextAnchor childAlignment() const { return m_childAlignment; }
    void setChildAlignment(TextAnchor alignment);
    bool childControlWidth() const { return m_childControl[0]; }
    void setChildControlWidth(bool control);
    bool childControlHeight() const { return m_childControl[1]; }
    void setChildControlHeight(bool control);
    bool childForceExpandWidth() const { return m_childForceExpand[0]; }
    void setChildForceExpandWidth(bool expand);
    bool childForceExpandHeight() const { return m_childForceExpand[1]; }
    void setChildForceExpandHeight(bool expand);

    float layoutValue(LayoutProperty property, Axis axis) override;
    void setLayout(Axis axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(Axis stacking)
        : m_stacking(stacking) {}

    void OnTransformChildrenChanged() override;

private:
    struct ChildSizes {
        float min;
        float preferred;
        float flexible;
    };

    const std::vector<RectTransform*>& children();
    // What one child takes on an axis; the preferred size is only worked out
    // when `needPreferred` is set, since measuring text is what layout costs.
    ChildSizes childSizes(RectTransform& child, int axis, bool needPreferred);
    float uncontrolledSize(RectTransform& child, int axis);
    float total(LayoutProperty property, int axis);
    float computeTotal(LayoutProperty property, int axis);
    float alignmentOnAxis(int axis) const;
    float startOffset(int axis, float requiredSpaceWithoutPadding);
    void placeChild(RectTransform& child, int axis, float position, float size);
    void setBool(bool& field, bool value);

    Axis m_stacking;
    Padding m_padding;
    float m_spacing = 0;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    bool m_childControl[2] = {true, true};
    bool m_childForceExpand[2] = {true, true};

    // Worked out once per layout pass.
    uint64_t m_childrenPass = 0;
    std::vector<RectTransform*> m_children;
    uint64_t m_totalsPass[2] = {0, 0};
    float m_totals[2][3] = {};
    uint8_t m_knownTotals[2] = {0, 0};
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup()
        : HorizontalOrVerticalLayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup()
        : HorizontalOrVerticalLayoutGroup(Axis::Vertical) {}
};
