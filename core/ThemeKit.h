#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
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

VELNOR_COMPONENT(ThemeKit, field("background", &ThemeKit::background), field("title", &ThemeKit::title),
                 field("btn_choose_chapter", &ThemeKit::btn_choose_chapter),
                 field("btn_change_theme", &ThemeKit::btn_change_theme),
                 field("btn_change_font_size", &ThemeKit::btn_change_font_size),
                 field("btn_close", &ThemeKit::btn_close),
                 field("bottom_background", &ThemeKit::bottom_background),
                 field("bottom_line", &ThemeKit::bottom_line),
                 field("choose_chapter_title", &ThemeKit::choose_chapter_title),
                 field("choose_chapter_background", &ThemeKit::choose_chapter_background),
                 field("choose_chapter_btn_close", &ThemeKit::choose_chapter_btn_close));
