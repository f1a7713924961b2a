#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// On the node of the reader window and of the chapter-list window: the parts
// that the colour theme recolours. The reader uses the first eight, the chapter
// list the last three.
class ThemeKit : public Component {
public:
    Ref<Image> background;
    Ref<Text> title;
    Ref<Image> btn_choose_chapter;
    Ref<Image> btn_change_theme;
    Ref<Image> btn_change_font_size;
    Ref<Image> btn_close;
    Ref<Image> bottom_background;
    Ref<Image> bottom_line;
    Ref<Text> choose_chapter_title;
    Ref<Image> choose_chapter_background;
    Ref<Image> choose_chapter_btn_close;
};
