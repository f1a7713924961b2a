#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <memory>

class Node;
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
// The list is built once, from the reader's state when it opens, and then
// follows only the balance and unlocks.
class UIChapter : public UIWindow {
public:
    Ref<Node> chapter_scroll_content;
    // Kept hidden; copied once per listed chapter.
    Ref<Node> select_chapter_sample;
    Ref<Node> btn_money;
    // Handed to the shop and the unlock dialog: where bought tickets fly to,
    // and the balance their count-up writes into.
    Ref<Node> fly_to_icon;
    Ref<Text> money_text;

    void initChapterList();
    // How far the bottom edge of the screen has come through the chapter in
    // the reader, 0 to 100.
    int32_t calcReadPercent(const Chapter& chapter) const;
    void SetThemeColor();
    void OnBtnClick(PointerEvent& event);

    void OnMoneyChange(int key, const Args& param);
    // param[0]: the chapter just unlocked (std::shared_ptr<Chapter>).
    void OnUnlockChapter(int key, const Args& param);
    void updateLockInChapterList(const Chapter& chapter);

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
    // The reader measures its chapters 1 s after opening; a list opened
    // before that has it measure them now.
    static void ensureReaderStartPositions();
    // Scrolls the list so that the current row is in view.
    void showCurrentRow();
};
