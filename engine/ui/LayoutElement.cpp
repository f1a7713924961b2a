/*
 * Stores the sizes that a node asks for and exposes them as named component fields. A setter marks
 * the layout only when the value really changes; the next rebuild then reads the sizes back
 * through layoutValue. Widths lie in x and heights in y, which matches the axis indices 0 and 1.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(LayoutElement,
                 field("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::setIgnoreLayout),
                 field("minWidth", &LayoutElement::minWidth, &LayoutElement::setMinWidth),
                 field("minHeight", &LayoutElement::minHeight, &LayoutElement::setMinHeight),
                 field("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::setPreferredWidth),
                 field("preferredHeight", &LayoutElement::preferredHeight,
                       &LayoutElement::setPreferredHeight),
                 field("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::setFlexibleWidth),
                 field("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::setFlexibleHeight),
                 field("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::setLayoutPriority));

void LayoutElement::setIgnoreLayout(bool ignore) {
    if (ignore == m_ignoreLayout)
        return;
    m_ignoreLayout = ignore;
    setDirty();
}

void LayoutElement::setMinWidth(float value) {
    set(m_min.x, value);
}

void LayoutElement::setMinHeight(float value) {
    set(m_min.y, value);
}

void LayoutElement::setPreferredWidth(float value) {
    set(m_preferred.x, value);
}

void LayoutElement::setPreferredHeight(float value) {
    set(m_preferred.y, value);
}

void LayoutElement::setFlexibleWidth(float value) {
    set(m_flexible.x, value);
}

void LayoutElement::setFlexibleHeight(float value) {
    set(m_flexible.y, value);
}

void LayoutElement::setLayoutPriority(int priority) {
    // Priority alone can change which component's size wins on the node, so it needs a new layout
    // just as a size does.
    if (priority == m_layoutPriority)
        return;
    m_layoutPriority = priority;
    setDirty();
}

// Values come back as stored, negative ones included. After setMinWidth(40), Min gives 40
// horizontally and still -1 vertically, which leaves the height to other components.
float LayoutElement::layoutValue(LayoutProperty property, Axis axis) {
    const int a = axisIndex(axis);
    switch (property) {
    case LayoutProperty::Min:
        return m_min[a];
    case LayoutProperty::Preferred:
        return m_preferred[a];
    case LayoutProperty::Flexible:
        return m_flexible[a];
    }
    // Reached only with a value outside the enum; -1 asks for nothing.
    return -1;
}

// The reference points into one of the three size pairs. The comparison is exact, so setting the
// same number again causes no rebuild.
void LayoutElement::set(float& field, float value) {
    if (value == field)
        return;
    field = value;
    setDirty();
}
