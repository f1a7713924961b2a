#include "core/ChapterKit.h"

#include "engine/res/ComponentRegistry.h"

VELNOR_COMPONENT(ChapterKit, field("title", &ChapterKit::title), field("content", &ChapterKit::content),
                 field("unlock_group", &ChapterKit::unlock_group),
                 field("btn_unlock", &ChapterKit::btn_unlock), field("percentText", &ChapterKit::percentText),
                 field("unlock_icon", &ChapterKit::unlock_icon), field("lock_icon", &ChapterKit::lock_icon),
                 field("check_auto_unlock", &ChapterKit::check_auto_unlock), field("mask", &ChapterKit::mask),
                 field("turn_auto_text", &ChapterKit::turn_auto_text),
                 field("background", &ChapterKit::background), field("up_line", &ChapterKit::up_line),
                 field("down_line", &ChapterKit::down_line), field("read_mark", &ChapterKit::read_mark));
