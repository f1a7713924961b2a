#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

// One category label in the hall's book detail: the first label shows
// `background`, later ones `background2`.
class CategoryKit : public Component {
public:
    Ref<Node> background;
    Ref<Node> background2;
    Ref<Text> title;
};
