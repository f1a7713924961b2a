#pragma once

#include "core/Book.h"
#include "core/Chapter.h"

#include <cstdint>
#include <memory>
#include <vector>

// Which chapters may be read and what unlocking costs. Chapters 1 to 3 of every
// book are free; every later chapter is unlocked once, for unlockPrice
// tickets, and only after every earlier chapter. The reading session of an
// open book applies these rules; its screens ask the session.
class ChapterAccess {
public:
    static constexpr int32_t unlockPrice = 4;
    static constexpr int32_t freeChapterCount = 3;

    // Sets needPay and havePay of the book's chapters from their numbers and
    // the book's saved "unlock" list, read once for all of them.
    static void applyFreeRule(int32_t bookId, const std::vector<std::shared_ptr<Chapter>>& chapters);

    // Pays for and unlocks a chapter of the book: spends the price, marks the
    // chapter paid, adds its id to the book's "unlock" list, writes the save
    // once for both changes and publishes UNLOCK_CHAPTER. False, with the
    // chapter locked and the balance as stored, when the price cannot be spent
    // or the write does not reach the disk. Checks neither the balance nor the
    // chapter's state; the callers do.
    static bool unlockChapter(const Book& book, const std::shared_ptr<Chapter>& chapter);

    // True when a chapter before this one of the book is still locked.
    static bool haveLockBefore(const Book& book, const Chapter& chapter);
};
