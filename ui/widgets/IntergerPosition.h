#pragma once

#include "engine/core/Component.h"

// Keeps its node on whole canvas units: after every frame's updates the
// world position is rounded to the nearest whole number on each axis, halves
// going to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2).
class IntergerPosition : public Component {
protected:
    void LateUpdate() override;
    // It only rounds what moved, and what moves keeps the frames coming.
    bool needsNextFrame() const override { return false; }
};
