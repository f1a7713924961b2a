#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

// A book's cover row in the hall, and the hall's book detail panel.
class CoverKit : public Component {
public:
    Ref<Image> pic;
    Ref<Text> bookName;
    Ref<Text> chapter;
    Ref<Text> desc;
    Ref<Node> expand_arrow;
    Ref<Node> shrink_arrow;
    Ref<Node> btn_play;
    Ref<Toggle> check_auto_unlock;
    Ref<Node> book_category_sample;
    Ref<Node> category_group;
    Ref<Node> full_mask;
};
