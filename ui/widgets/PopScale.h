#pragma once

#include "engine/core/Component.h"

// Grows its node into place every time the node is shown: from a uniform
// scale of fromScale to 1 over tweenTime seconds, dipping below fromScale at
// the start and overshooting 1 before the end.
class PopScale : public Component {
public:
    float fromScale = 0.8f;
    float tweenTime = 0.2f;

protected:
    void OnEnable() override;
};
