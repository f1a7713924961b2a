#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Node;
class ScrollRect;
class Text;
class Toggle;
struct Book;
struct Chapter;
struct PointerEvent;

// The reader: every chapter of a book that has a text, one row below the
// other in one vertical scroll view, with a separator after each chapter and
// an end row after the last. The title bar names the chapter on screen (the
// last one whose beginning has come up from below the screen), the balance
// opens the shop, and the bottom bar, shown and hidden by a tap on the text,
// opens the chapter list and the theme and font-size panels. Locked chapters
// show a preview with an unlock button and the book's auto-unlock switch.
//
// The reading position is saved every 5 s and on closing and restored at the
// next opening; while auto-unlock is on, a locked chapter that becomes the
// tracked one is unlocked as long as the balance covers it and no earlier
// chapter is locked (UIReadProgress.cpp).
//
// Positions are UI units of the reader's canvas; the scroll offset is the
// content's vertical anchored position, 0 at the top of the book.
class UIRead : public UIWindow {
public:
    static constexpr float barHeight = 166;
    static constexpr float barWithPanelHeight = 332;
    static constexpr float slideSeconds = 0.2f;
    static constexpr double startPosDelay = 1.0;
    static constexpr double unlockStartPosDelay = 0.1;
    static constexpr double savePeriod = 5.0;

    Ref<Node> btn_close;
    Ref<Text> chapter_title;
    Ref<Node> btn_money;
    // Handed to the shop and the unlock dialog: where bought tickets fly to,
    // and the balance their count-up writes into.
    Ref<Node> fly_to_icon;
    Ref<Text> money_text;
    Ref<ScrollRect> scroll_view;
    Ref<Node> scroll_content;
    // Kept hidden; copied for every chapter, after every chapter but the
    // last, and after the last.
    Ref<Node> chapter_sample;
    Ref<Node> chapter_split_sample;
    Ref<Node> chapter_end_sample;
    Ref<Node> bottom_bar;
    Ref<Node> btn_choose_chapter;
    Ref<Node> btn_theme;
    Ref<Node> btn_font;
    Ref<Node> font_size_panel;
    Ref<Node> btn_small;
    Ref<Node> btn_medium;
    Ref<Node> btn_large;
    Ref<Node> theme_color_panel;
    Ref<Node> btn_white;
    Ref<Node> btn_yellow;
    Ref<Node> btn_black;

    // The running position-saving routine.
    RoutineHandle saveCor;
    // Title tracking does nothing until the first start-position pass.
    bool _haveInitChapterStartPos = false;
    // The last reading position and chapter written.
    int32_t lastPosY = 0;
    int32_t lastReadChapter = 0;

    // paramArr[0]: the Book (std::shared_ptr<Book>).
    void ShowUI(const Args& paramArr, std::function<void()> callback) override;

    void OnBtnClick(PointerEvent& event);
    // Keys page through the book (Page Down, Space and Down on by a screen less
    // a line; Page Up, Shift+Space and Up back; Home and End), moving the text
    // as a drag does, so tracking, saving and auto-unlock follow.
    bool OnKey(const KeyPress& press) override;
    // An open size or theme panel closes first; otherwise the reader closes as
    // its close button does.
    bool OnBack() override;
    // Bound to the scroll view's position changes: tracks the title, then
    // unlocks the tracked chapter when auto-unlock asks for it.
    void OnChapterScroll();
    // Bound to every row's auto-unlock switch.
    void OnChapterAutoUnlock(Toggle* toggle);

    void OnMoneyChange(int key, const Args& param);
    void OnFontSizeChange(int key, const Args& param);
    void OnThemeColorChange(int key, const Args& param);
    // param[0]: the chapter just unlocked (std::shared_ptr<Chapter>).
    void OnUnlockChapter(int key, const Args& param);

    // A new chapter list for the book: ids 1 to maxChapter, each with its text
    // where the book has one and its access state.
    void initChapterOfBook(Book& book);
    void calcChapterStartPos();
    void updateChapterTitle();
    void SetThemeColor();
    void updateFontSizeSwitch();
    void updateThemeColorSwitch();
    // The bar grows to hold a second panel, and the text area shrinks with it.
    void OnSecondPanelShow(bool show);
    // Slides `go` up from below its resting place (open) or down out of
    // sight, over ActTime seconds; the text area follows its top edge. A new
    // slide stops the one still running.
    void SliderAction(float ActTime, Node* go, bool open, std::function<void()> action = {});
    void updateAllChapterAutoUnlockView();
    void SaveReadPosition();
    // The unlock button of a locked row.
    void requestUnlock(const std::shared_ptr<Chapter>& chapter);

    // The chapters that have a row, in order.
    const std::vector<std::shared_ptr<Chapter>>& rowChapters() const { return m_rowChapters; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void init();
    void buildRows();
    void clearRows();
    // Lays out every row at once, so that sizes and positions can be read,
    // and measures the chapters' start positions again.
    void refreshLayout();
    void measureChapterStarts();
    void scheduleStartPositions(double seconds);
    void showText(const Chapter& chapter);
    void showBalance();
    void setBarRest(float height, float y);
    void setTextBottom(float bottom);
    void hideSecondPanels();
    void closeReader();
    bool barShown() const;
    float scrollOffset() const;
    int32_t closingChapterId() const;
    Routine SavePositionTimer();

    std::shared_ptr<Book> m_book;
    std::vector<std::shared_ptr<Chapter>> m_rowChapters;
    Ref<Node> m_endRow;
    // The saved offset, applied once the rows are laid out at their width.
    float m_restoredPos = 0;
    Tweener m_barSlide;
    int m_barValue = 0;
};
