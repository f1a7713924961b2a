/*
 * Decides which chapters are locked and carries out an unlock. A chapter is locked while needPay
 * is set and havePay is not; both flags are derived from the chapter number and the saved list,
 * and an unlock updates the flag and the list together.
 */
#include "economy/ChapterAccess.h"

#include "core/GameData.h"
#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"

namespace {

constexpr std::string_view unlockKey = "unlock";

bool isLocked(const Chapter& chapter) {
    return chapter.needPay && !chapter.havePay;
}

} // namespace

void ChapterAccess::applyFreeRule(int32_t bookId, Chapter& chapter) {
    // Chapter 3 gives 3 > 3, so it is free; chapter 4 is the first to need payment.
    chapter.needPay = chapter.id > freeChapterCount;
    // For a free chapter the saved list is not consulted and havePay stays false.
    chapter.havePay =
        chapter.needPay && LocalSaveManager::checkBookIntArrContainValue(bookId, unlockKey, chapter.id);
}

void ChapterAccess::unlockChapter(const std::shared_ptr<Chapter>& chapter) {
    if (!GameData::currentBook || !chapter) {
        Debug::LogError("ChapterAccess: unlockChapter needs a chapter of the book open in the reader");
        return;
    }
    {
        // A kill between spending and unlocking must not lose the tickets.
        const LocalSaveManager::WriteBatch oneWrite;
        // A failed spend returns before the chapter or the list changes, and no event is sent.
        if (!UserData::addConsume(unlockPrice)) {
            Debug::LogError("ChapterAccess: chapter " + std::to_string(chapter->id) +
                            " stays locked, its price could not be spent");
            return;
        }
        chapter->havePay = true;
        LocalSaveManager::saveBookIntArrValue(GameData::currentBook->id, unlockKey, chapter->id);
    }
    // Sent after the batch's scope has closed, so listeners run with both changes made.
    EventBus::instance().send(MyEvent::UNLOCK_CHAPTER, Args{chapter});
}

bool GameData::haveLockBefore(const Chapter& chapter) {
    if (!currentBook) {
        Debug::LogError("GameData: haveLockBefore needs the book open in the reader");
        return false;
    }
    // Relies on chapters being in ascending id order, as the loop stops at the first id not below
    // the given one. With 4 paid and 5 locked, chapter 5 gives false and chapter 6 true.
    for (const std::shared_ptr<Chapter>& earlier : currentBook->chapters) {
        if (earlier->id >= chapter.id) {
            break;
        }
        if (isLocked(*earlier)) {
            return true;
        }
    }
    return false;
}
