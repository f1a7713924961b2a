/*
 * Snaps a node's world position to whole numbers in the late update and writes it back only when
 * rounding changed it.
 */
#include "ui/widgets/IntergerPosition.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

VELNOR_COMPONENT(IntergerPosition);

namespace {

float roundHalfToEven(float value) {
    const float below = std::floor(value);
    const float fraction = value - below;
    if (fraction != 0.5f)
        return fraction < 0.5f ? below : below + 1;
    // fmod keeps the sign, but -0 equals 0, so -1.5 has an even below of -2 and gives -2.
    return std::fmod(below, 2.0f) == 0 ? below : below + 1;
}

} // namespace

void IntergerPosition::LateUpdate() {
    RectTransform* rect = RectTransform::of(node());
    if (!rect)
        return;
    const Vec2 position = rect->worldPosition();
    const Vec2 rounded{roundHalfToEven(position.x), roundHalfToEven(position.y)};
    if (rounded != position)
        rect->setWorldPosition(rounded);
}
