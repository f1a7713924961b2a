#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class ChapterKit;

// One chapter of the book open in the reader. Shared by reference
// (std::shared_ptr<Chapter>): the reader, the chapter list, the access rules and
// the UNLOCK_CHAPTER event all see the same record.
struct Chapter {
    // 1-based chapter number.
    int32_t id = 0;
    // Missing when the chapter's text resource does not exist.
    std::optional<std::string> chapterContent;
    bool needPay = false;
    bool havePay = false;
    Ref<ChapterKit> chapterKitInRead;
    Ref<ChapterKit> chapterKitInChapterList;
    // Vertical offset of the chapter's row in the reader's content, in UI units; never negative.
    int32_t startPosY = 0;
    int32_t contentHeight = 0;
};
