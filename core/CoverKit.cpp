/*
 * Registers the images, texts, toggle and nodes of a cover row or detail panel by name.
 */
#include "core/CoverKit.h"

#include "engine/res/ComponentRegistry.h"

// Each entry pairs a name with a member's address; a member added to the class is absent here
// until listed.
VELNOR_COMPONENT(CoverKit, field("pic", &CoverKit::pic), field("bookName", &CoverKit::bookName),
                 field("chapter", &CoverKit::chapter), field("desc", &CoverKit::desc),
                 field("expand_arrow", &CoverKit::expand_arrow),
                 field("shrink_arrow", &CoverKit::shrink_arrow), field("btn_play", &CoverKit::btn_play),
                 field("check_auto_unlock", &CoverKit::check_auto_unlock),
                 field("book_category_sample", &CoverKit::book_category_sample),
                 field("category_group", &CoverKit::category_group),
                 field("full_mask", &CoverKit::full_mask));
