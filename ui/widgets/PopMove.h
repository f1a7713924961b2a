#pragma once

#include "engine/core/Component.h"

// Slides its node into place every time the node is shown: the node jumps
// startOffsetY units along y and moves back over tweenTime seconds with a
// slight pull-back at the start and an overshoot at the end.
class PopMove : public Component {
public:
    float startOffsetY = -100;
    float tweenTime = 0.2f;

protected:
    void OnEnable() override;
};
