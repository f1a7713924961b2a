/*
 * Works out a size for each axis from its fit mode and applies it to the node's own rectangle when
 * layout runs. Changing a mode marks the layout dirty, and setting the same mode again does
 * nothing.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/LayoutUtility.h"

VELNOR_ENUM_NAMES(FitMode, {"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize},
                  {"PreferredSize", FitMode::PreferredSize});
VELNOR_COMPONENT(ContentSizeFitter,
                 field("horizontalFit", &ContentSizeFitter::horizontalFit,
                       &ContentSizeFitter::setHorizontalFit),
                 field("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::setVerticalFit));

void ContentSizeFitter::setHorizontalFit(FitMode fit) {
    setFit(m_fit[0], fit);
}

void ContentSizeFitter::setVerticalFit(FitMode fit) {
    setFit(m_fit[1], fit);
}

void ContentSizeFitter::setFit(FitMode& field, FitMode fit) {
    if (fit == field)
        return;
    field = fit;
    setDirty();
}

std::optional<float> ContentSizeFitter::fittedSize(Axis axis) {
    RectTransform* rect = rectTransform();
    switch (m_fit[axisIndex(axis)]) {
    case FitMode::Unconstrained:
        return std::nullopt;
    case FitMode::MinSize:
        return LayoutUtility::minSize(*rect, axis);
    case FitMode::PreferredSize:
        return LayoutUtility::preferredSize(*rect, axis);
    }
    return std::nullopt;
}

void ContentSizeFitter::setLayout(Axis axis) {
    // Tests whether there is a size, not its value: a fitted size of 0 is still applied, while an
    // unconstrained axis keeps the size it has.
    if (auto size = fittedSize(axis))
        rectTransform()->setSizeWithCurrentAnchors(axis, *size);
}
