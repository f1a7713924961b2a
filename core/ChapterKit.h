#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

// A chapter row of the reader and of the chapter list. The reader uses title,
// content, unlock_group, btn_unlock, check_auto_unlock, mask and
// turn_auto_text; the chapter list title, btn_unlock, percentText, unlock_icon,
// lock_icon, background, up_line, down_line and read_mark (shown on a chapter
// that has been read).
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
    Ref<Node> read_mark;
};
