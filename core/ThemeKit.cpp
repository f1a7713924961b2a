/*
 * Registers the parts that a colour theme recolours by name, in one table for both windows that
 * carry a ThemeKit.
 */
#include "core/ThemeKit.h"

#include "engine/res/ComponentRegistry.h"

// The three choose_chapter entries belong to the chapter-list window and the others to the reader,
// so one window's node has no use for the other's entries.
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
