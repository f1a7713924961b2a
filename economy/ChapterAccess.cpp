/*
 * Works out from a chapter's number and the saved list whether it costs tickets and is already
 * bought, and carries out the purchase. applyFreeRule has to set the flags first, because
 * haveLockBefore reads needPay and havePay and not the save. unlockChapter publishes its event
 * only after the commit succeeded, so listeners see a stored unlock.
 */
#include "economy/ChapterAccess.h"

#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "economy/MoneyChange.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {

constexpr std::string_view unlockKey = "unlock";

} // namespace

void ChapterAccess::applyFreeRule(int32_t bookId, const std::vector<std::shared_ptr<Chapter>>& chapters) {
    const std::vector<int32_t> unlocked = LocalSaveManager::getBookIntArr(bookId, unlockKey);
    for (const std::shared_ptr<Chapter>& chapter : chapters) {
        // With freeChapterCount at 3, chapter 3 is free and chapter 4 needs payment. A free
        // chapter gets havePay false even if its id is in the list. The binary search relies on
        // getBookIntArr returning sorted values.
        chapter->needPay = chapter->id > freeChapterCount;
        chapter->havePay =
            chapter->needPay && std::binary_search(unlocked.begin(), unlocked.end(), chapter->id);
    }
}

bool ChapterAccess::unlockChapter(const Book& book, const std::shared_ptr<Chapter>& chapter) {
    if (!chapter) {
        Debug::LogError("ChapterAccess: unlockChapter needs a chapter");
        return false;
    }
    // One write, so that a kill between spending and unlocking cannot lose the
    // tickets; a write that fails takes both back.
    MoneyChange unlock;
    if (!UserData::addConsume(unlockPrice)) {
        Debug::LogError("ChapterAccess: chapter " + std::to_string(chapter->id) +
                        " stays locked, its price could not be spent");
        return false;
    }
    chapter->havePay = true;
    LocalSaveManager::saveBookIntArrValue(book.id, unlockKey, chapter->id);
    if (!unlock.commit()) {
        chapter->havePay = false;
        Debug::LogError("ChapterAccess: chapter " + std::to_string(chapter->id) +
                        " stays locked, its unlock could not be saved");
        return false;
    }
    EventBus::instance().send(MyEvent::UNLOCK_CHAPTER, Args{chapter});
    return true;
}

bool ChapterAccess::haveLockBefore(const Book& book, const Chapter& chapter) {
    for (const std::shared_ptr<Chapter>& earlier : book.chapters) {
        // Stops at the first id that is not lower, so the book's chapters must be in ascending
        // order of id.
        if (earlier->id >= chapter.id) {
            break;
        }
        if (earlier->needPay && !earlier->havePay) {
            return true;
        }
    }
    return false;
}
