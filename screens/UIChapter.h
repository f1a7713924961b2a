#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ChapterKit;
class Node;
class ReadingSession;
class Text;
struct Chapter;
struct PointerEvent;

// The chapter list of the book open in the reader, a sheet over it: one row
// per chapter that has a text, the chapter on screen highlighted with how far
// it has been read, lock marks on locked chapters and unlocked marks on paid
// ones, and the balance, which opens the shop. A tap on a row moves the
// reader to that chapter and closes the list; a tap on a lock mark asks for
// the unlock dialog, unless an earlier chapter is still locked.
//
// The list is built once, from the reading session when it opens, and then
// follows only the balance and unlocks.
class UIChapter : public UIWindow {
public:
    // paramArr[0]: the open book's session (std::weak_ptr<ReadingSession>);
    // the callback is not used.
    void ShowUI(const Args& paramArr, std::function<void()> callback) override;

    Ref<Node> chapter_scroll_content;
    // Kept hidden; copied once per listed chapter.
    Ref<Node> select_chapter_sample;
    Ref<Node> btn_money;
    // Handed to the shop and the unlock dialog: where bought tickets fly to,
    // and the balance their count-up writes into.
    Ref<Node> fly_to_icon;
    Ref<Text> money_text;

    void initChapterList();
    // How far the bottom edge of the reader's visible text has come through
    // the chapter, 0 to 100.
    int32_t calcReadPercent(const Chapter& chapter) const;
    void SetThemeColor();
    void OnBtnClick(PointerEvent& event);

    void OnMoneyChange(int key, const Args& param);
    // A chapter of the book was unlocked, from here or anywhere else.
    void OnUnlockChapter(const std::shared_ptr<Chapter>& chapter);
    void updateLockInChapterList(const Chapter& chapter);
    // The chapter's row; null for a chapter without one.
    ChapterKit* rowOf(const Chapter& chapter) const;

    // The lock mark of a locked row.
    void requestUnlock(const std::shared_ptr<Chapter>& chapter);
    // A tap on a row other than the current one.
    void jumpTo(const Chapter& chapter);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void init();
    void showBalance();
    // Scrolls the list so that the current row is in view.
    void showCurrentRow();
    bool isCurrent(const Chapter& chapter) const;

    std::weak_ptr<ReadingSession> m_session;
    // The handle of the unlock notification in the session.
    int m_unlockHandle = 0;
    // By the chapter's place in the book; empty for a chapter without a text.
    std::vector<Ref<ChapterKit>> m_rows;
};
