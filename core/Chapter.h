#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One chapter of the book open in the reader. Shared by reference
// (std::shared_ptr<Chapter>): the reading session, the access rules and the
// UNLOCK_CHAPTER event all see the same record. Where it sits in the reader
// and which rows show it are the session's and the screens' business.
struct Chapter {
    // 1-based chapter number.
    int32_t id = 0;
    // Missing when the chapter's text resource does not exist.
    std::optional<std::string> chapterContent;
    bool needPay = false;
    bool havePay = false;
};
