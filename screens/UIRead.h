#pragma once

#include "economy/ReadingRecorder.h"
#include "economy/ReadingSession.h"
#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "screens/ReadingFooter.h"
#include "screens/RowHeights.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ChapterKit;
struct ReaderTheme;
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
// last one whose beginning has come up into the visible text), the balance
// opens the shop, and the bottom bar, shown and hidden by a tap on the text,
// opens the chapter list and the theme and font-size panels. Locked chapters
// show a preview with an unlock button and the book's auto-unlock switch.
//
// The reader owns the book's reading session (economy/ReadingSession.h) and
// is its view: it tells the session what the scroll view shows and where the
// rows and their lines lie, and the session tracks, unlocks, keeps the place
// in the text and saves it (UIReadProgress.cpp). The chapter list and the
// unlock dialog get the session, not the reader.
//
// Positions are UI units of the reader's canvas; the scroll offset is the
// content's vertical anchored position, 0 at the top of the book.
class UIRead : public UIWindow, public ReadingView {
public:
    static constexpr float barHeight = 166;
    static constexpr float barWithPanelHeight = 332;
    static constexpr float titleBarHeight = 176;
    // Between the top of the screen and the text while the bars are away.
    static constexpr float immersiveTopMargin = 48;
    static constexpr float footerHeight = 64;
    // A drag or glide down the text by this much with the bars shown hides them.
    static constexpr float hideBarsAfter = 24;
    static constexpr float slideSeconds = 0.2f;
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
    // Slides away with the bottom bar.
    Ref<Node> title_bar;
    // The progress line at the foot of the text, always shown.
    Ref<Text> progress_footer;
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
    // Bound to the scroll view's position changes: the session follows the
    // visible text, tracking and unlocking as the move asks.
    void OnChapterScroll();
    // Bound to every row's auto-unlock switch.
    void OnChapterAutoUnlock(Toggle* toggle);

    void OnMoneyChange(int key, const Args& param);
    void OnFontSizeChange(int key, const Args& param);
    void OnThemeColorChange(int key, const Args& param);
    // A chapter of the book was unlocked, here or in another window.
    void OnUnlockChapter(const std::shared_ptr<Chapter>& chapter);

    // A new chapter list for the book: ids 1 to maxChapter, each with its text
    // where the book has one and its access state.
    void initChapterOfBook(Book& book);
    // The title names the tracked chapter ("Chapter 1" before there is one).
    void updateChapterTitle();
    void SetThemeColor();
    void updateFontSizeSwitch();
    void updateThemeColorSwitch();
    // The bar grows to hold a second panel, and the text area shrinks with it.
    void OnSecondPanelShow(bool show);
    bool barShown() const;
    // Slides `go` up from below its resting place (open) or down out of
    // sight, over ActTime seconds; the text area follows its top edge. A new
    // slide stops the one still running.
    void SliderAction(float ActTime, Node* go, bool open, std::function<void()> action = {});
    void updateAllChapterAutoUnlockView();
    void SaveReadPosition();
    // The unlock button of a locked row.
    void requestUnlock(const std::shared_ptr<Chapter>& chapter);

    // The open book's session; none before ShowUI. The reader keeps it alive.
    std::weak_ptr<ReadingSession> session() const { return m_session; }
    // The chapter's row; null for a chapter without a text and for one not
    // laid out (far from the visible text).
    ChapterKit* rowOf(const Chapter& chapter) const;

    // ReadingView.
    int32_t characterAt(const Chapter& chapter, float y) const override;
    float lineTopOf(const Chapter& chapter, int32_t character) const override;
    float showTop(float top) override;
    float shiftTop(float top) override;
    bool inMotion() const override;
    float layOut(float from, float to) override;
    bool isLaidOut(const Chapter& chapter) const override { return rowOf(chapter) != nullptr; }

protected:
    void Start() override;
    void OnDestroy() override;
    // Reading stops while the app is in the background.
    void OnApplicationPause(bool paused) override;

private:
    void init();
    // Rows (UIReadRows.cpp). What each chapter's row will hold, for its
    // estimated height; the rows themselves are laid out near the view.
    void buildRows();
    void describeRow(const Chapter& chapter);
    float estimatedHeightPerCharacter() const;
    void clearRows();
    void layOutRow(size_t index);
    void releaseRow(size_t index);
    // Lays out the rows near content offsets [from, to] and lets go of those
    // far from them; whether any changed.
    bool coverRows(float from, float to);
    void arrangeRows();
    // Lays the content out, measures its rows and gives the session every
    // chapter's extent.
    void measureRows();
    // The rows near the visible text laid out and measured again, the session's
    // extents set and the line that was at the top put back there.
    void refreshLayout();
    // The same after a change that alters every row's height (the font size).
    void remeasureRows();
    // Lays out the rows the visible text has come near, keeping its top line;
    // whether any changed.
    bool layOutNearView();
    void themeRow(const ChapterKit& row, const ReaderTheme& theme) const;
    void listenToSession();
    // Counts a move of the text, and of the reading place, in the reading statistics.
    void noteMove();
    void noteReading(const ReadingPlace& place);
    // Opens the book where it was left, with its title.
    void restore();
    // The text of a chapter's row and how far below the row's top it begins.
    const Text* rowText(const Chapter& chapter, float& textTop) const;
    VisibleText visibleText() const;
    // The offset clamped to where the content can rest.
    float restingTop(float top) const;
    void showText(const Chapter& chapter);
    void showBalance();
    void setBarRest(float height, float y);
    void setTextBottom(float bottom);
    // 1 with the title bar in place, 0 with it out of sight.
    void setTitleShown(float shown);
    // Once per change of what it says.
    void updateFooter();
    // A drag or glide down the text hides the bars.
    void hideBarsOnReading();
    void hideSecondPanels();
    void hidePlayerPanels();
    void closeReader();
    Routine SavePositionTimer();

    std::shared_ptr<Book> m_book;
    std::shared_ptr<ReadingSession> m_session;
    // Follows m_session's place; made and dropped with it.
    std::unique_ptr<ReadingRecorder> m_recorder;
    // The top of the visible text when the recorder last heard of it.
    float m_recordedTop = 0;
    // By the chapter's place in the book; empty for a chapter without a text
    // and for one not laid out, as is the separator after it.
    std::vector<Ref<ChapterKit>> m_rows;
    std::vector<Ref<Node>> m_splits;
    // The indices of the rows laid out, in order.
    std::vector<size_t> m_laidOut;
    RowHeights m_heights;
    // Stand for the runs of rows not laid out.
    std::vector<Ref<Node>> m_spacers;
    Ref<Node> m_endRow;
    Tweener m_barSlide;
    int m_barValue = 0;
    ReadingFooter m_footer;
    ReadingProgress m_shownProgress;
    // The top of the visible text at the last scroll, to tell a move down.
    float m_lastScrollTop = 0;
};
