#pragma once

#include "engine/core/Component.h"

// Slides its node into place every time the node is shown: the node jumps
// startOffsetY units along y and moves back over tweenTime seconds with a
// slight pull-back at the start and an overshoot at the end. The move is of
// the anchored position, which does not depend on the parent's rectangle: a
// window is shown before it is attached to its layer, and its nodes still
// end where their template puts them.
class PopMove : public Component {
public:
    float startOffsetY = -100;
    float tweenTime = 0.2f;

protected:
    void OnEnable() override;
};
