// The reader's progress: saving and restoring the reading position, the unlock
// request of a locked row, unlocking while scrolling and the auto-unlock switch.

#include "core/Book.h"
#include "core/Chapter.h"
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "economy/ChapterAccess.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "platform/AppflyerManager.h"
#include "screens/UIRead.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"

#include <algorithm>
#include <string>

Routine UIRead::SavePositionTimer() {
    while (true) {
        SaveReadPosition();
        co_await WaitForSeconds{savePeriod};
    }
}

void UIRead::SaveReadPosition() {
    if (!m_book)
        return;
    // A pull past the top springs back; it is no place to reopen at.
    const int32_t y = std::max(0, static_cast<int32_t>(scrollOffset()));
    if (lastPosY == 0 || lastPosY != y) {
        Debug::Log("保存位置");
        LocalSaveManager::saveBookIntValue(m_book->id, "readPos", y);
        lastPosY = y;
    }
    const std::shared_ptr<Chapter>& tracked = GameData::currentViewChapter;
    if (lastReadChapter != 0 && tracked && lastReadChapter == tracked->id)
        return;
    Debug::Log(
        "保存章节GameData.currentBook=" + std::to_string(m_book->id) +
        ",GameData.currentViewChapter=" + (tracked ? std::to_string(tracked->id) : std::string("null")));
    if (tracked) {
        LocalSaveManager::saveBookIntValue(m_book->id, "readChapter", tracked->id);
        lastReadChapter = tracked->id;
    }
}

void UIRead::requestUnlock(const std::shared_ptr<Chapter>& chapter) {
    if (GameData::haveLockBefore(*chapter)) {
        UIAlert::ShowAlert("Please unlock the previous chapters first");
        return;
    }
    UIManager::OpenUI("UIUnlock", Args{chapter, fly_to_icon, money_text});
}

void UIRead::OnChapterScroll() {
    updateChapterTitle();
    const std::shared_ptr<Book>& book = GameData::currentBook;
    const std::shared_ptr<Chapter> tracked = GameData::currentViewChapter;
    if (!book || !tracked || !book->autoUnlock || !tracked->needPay || tracked->havePay)
        return;
    if (UserData::getTicket() < ChapterAccess::unlockPrice || GameData::haveLockBefore(*tracked))
        return;
    Debug::Log("自动解锁了章节" + std::to_string(tracked->id));
    AppflyerManager::UnlockChapter(book->id, tracked->id);
    ChapterAccess::unlockChapter(tracked);
}

void UIRead::OnChapterAutoUnlock(Toggle* toggle) {
    const std::shared_ptr<Book>& book = GameData::currentBook;
    if (!book || !toggle || book->autoUnlock == toggle->isOn())
        return;
    const bool on = toggle->isOn();
    LocalSaveManager::saveBookIntValue(book->id, "autoUnlock", on ? 1 : 0);
    book->autoUnlock = on;
    updateAllChapterAutoUnlockView();
    if (on)
        AppflyerManager::OpenAutoUnlock(book->id);
    else
        AppflyerManager::CloseAutoUnlock(book->id);
}

void UIRead::updateAllChapterAutoUnlockView() {
    const std::shared_ptr<Book>& book = GameData::currentBook;
    if (!book)
        return;
    for (const std::shared_ptr<Chapter>& chapter : m_rowChapters)
        if (const ChapterKit* kit = chapter->chapterKitInRead.get())
            if (Toggle* toggle = kit->check_auto_unlock.get())
                toggle->setIsOn(book->autoUnlock);
}

void UIRead::OnUnlockChapter(int, const Args& param) {
    const auto* unlocked = param.empty() ? nullptr : std::any_cast<std::shared_ptr<Chapter>>(&param[0]);
    if (!unlocked || !*unlocked) {
        Debug::LogError("UIRead: UNLOCK_CHAPTER without a chapter: " + BoxedText::of(param));
        return;
    }
    if (!(*unlocked)->chapterKitInRead)
        return;
    showText(**unlocked);
    refreshLayout();
    scheduleStartPositions(unlockStartPosDelay);
}
