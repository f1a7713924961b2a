#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

// A chapter row of the reader and of the chapter list. The reader uses title,
// content, unlock_group, btn_unlock, check_auto_unlock, mask and
// turn_auto_text; the chapter list title, btn_unlock, percentText, unlock_icon,
// lock_icon, background, up_line and down_line.
class ChapterKit : public Component {
public:
    Ref<Text> title;
    Ref<Text> content;
    Ref<Node> unlock_group;
    Ref<Node> btn_unlock;
    Ref<Text> percentText;
    Ref<Node> unlock_icon;
    Ref<Node> lock_icon;
    Ref<Toggle> check_auto_unlock;
    Ref<Image> mask;
    Ref<Text> turn_auto_text;
    Ref<Image> background;
    Ref<Image> up_line;
    Ref<Image> down_line;
};

VELNOR_COMPONENT(ChapterKit, field("title", &ChapterKit::title), field("content", &ChapterKit::content),
                 field("unlock_group", &ChapterKit::unlock_group),
                 field("btn_unlock", &ChapterKit::btn_unlock), field("percentText", &ChapterKit::percentText),
                 field("unlock_icon", &ChapterKit::unlock_icon), field("lock_icon", &ChapterKit::lock_icon),
                 field("check_auto_unlock", &ChapterKit::check_auto_unlock), field("mask", &ChapterKit::mask),
                 field("turn_auto_text", &ChapterKit::turn_auto_text),
                 field("background", &ChapterKit::background), field("up_line", &ChapterKit::up_line),
                 field("down_line", &ChapterKit::down_line));
