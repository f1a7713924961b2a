#pragma once

#include "engine/core/Component.h"

// Hides its own node on request, for an animation event or a control of a template to call.
class CommonHide : public Component {
public:
    void hideSelf();
};
