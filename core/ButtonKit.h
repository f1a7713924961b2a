#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

// On a button of the reader's bottom bar: the node that shows the button's
// state (the label of a font-size button, the mark of a theme button).
class ButtonKit : public Component {
public:
    Ref<Node> controlTarget;
};
