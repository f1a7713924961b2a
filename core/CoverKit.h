#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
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

VELNOR_COMPONENT(CoverKit, field("pic", &CoverKit::pic), field("bookName", &CoverKit::bookName),
                 field("chapter", &CoverKit::chapter), field("desc", &CoverKit::desc),
                 field("expand_arrow", &CoverKit::expand_arrow),
                 field("shrink_arrow", &CoverKit::shrink_arrow), field("btn_play", &CoverKit::btn_play),
                 field("check_auto_unlock", &CoverKit::check_auto_unlock),
                 field("book_category_sample", &CoverKit::book_category_sample),
                 field("category_group", &CoverKit::category_group),
                 field("full_mask", &CoverKit::full_mask));
