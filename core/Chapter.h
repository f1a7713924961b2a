#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// One chapter of the book open in the reader. Shared by reference
// (std::shared_ptr<Chapter>): the reading session, the access rules and the
// UNLOCK_CHAPTER event all see the same record. Where it sits in the reader
// and which rows show it are the session's and the screens' business.
struct Chapter {
    // The largest chapter text read, about twenty times a long chapter: a
    // runaway file would otherwise take gigabytes and most of a minute to lay out.
    static constexpr size_t sizeLimit = 1024 * 1024;

    // 1-based chapter number.
    int32_t id = 0;
    // Missing when the chapter's text resource does not exist, cannot be read
    // or is larger than the limit.
    std::optional<std::string> chapterContent;
    bool needPay = false;
    bool havePay = false;
};
