#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class CoverKit;
class HallCoverRow;
class Node;
class Text;
class Toggle;
struct Book;
struct PointerEvent;

// The library hall, the home screen: the ticket balance (which opens the
// shop), the free-ticket countdown, one cover row per catalogue book with an
// expandable description, the reading progress and a play button, a book
// detail panel with the book's categories and auto-unlock switch, and a side
// menu that slides in from the left over a dimming mask, with the terms and
// about panels and a support e-mail. It is opened once, after loading, and
// never closed.
class UIHall : public UIWindow {
public:
    static constexpr const char* feedbackSubject = "Meet a problem about velnor";

    Ref<Node> btn_sidebar;
    Ref<Node> btn_money;
    Ref<Node> btn_terms;
    Ref<Node> btn_about;
    Ref<Node> btn_feedback;
    Ref<Node> btn_stats;
    // Kept hidden; copied once per book.
    Ref<Node> cover_sample;
    Ref<Node> book_scroll_content;
    Ref<Node> side_bar;
    Ref<Node> mask;
    Ref<Node> about;
    Ref<Node> terms_panel;
    Ref<Node> terms_panel_btn_terms;
    Ref<Node> terms_panel_btn_privacy;
    // Its root node carries the panel's CoverKit.
    Ref<Node> book_detail_panel;
    // Where bought tickets fly to; handed to the shop.
    Ref<Node> fly_to_icon;
    Ref<Text> money_text;
    Ref<Text> ver;
    Ref<Text> time;
    // The size fitters below it are rebuilt once the detail panel is filled.
    Ref<Node> book_group;
    // The book the detail panel shows; none until a cover is tapped.
    std::shared_ptr<Book> currentBook;
    // Seconds of the side menu's slide.
    float ActTime = 0.2f;

    // Puts `value` into the text, cut to what its rectangle shows: when
    // characters are left out, the text keeps one fewer than fit, followed by
    // "…", and the answer is true.
    bool SetTextWithEllipsis(Text* text, const std::string& value);
    // The change handler of the detail panel's auto-unlock switch.
    void OnCoverAutoUnlock(Toggle* toggle);
    void OnBtnClick(PointerEvent& event);
    // Closes the topmost of the about panel, the terms panel, the side menu
    // and the detail panel; with none of them open there is nothing to close.
    bool OnBack() override;

    void OnMoneyChange(int key, const Args& param);
    // param[0]: the seconds left until the next free tickets (int64_t).
    void OnTimerChange(int key, const Args& param);
    void OnCoverChange(int key, const Args& param);

    // Slides `panel` in from the left edge (open) or out to it, over ActTime
    // seconds, and runs `completion` when the slide ends. A new slide of the
    // panel stops the one still running.
    void SliderAction(Node* panel, bool open, std::function<void()> completion = {});

    // The cover rows' actions.
    void showBookDetail(HallCoverRow& row);
    void openReader(const std::shared_ptr<Book>& book);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void init();
    void fillBooks();
    void updateReadedChapterNum();
    void refreshDetailLayout(const CoverKit& panel);
    void fillCategories(const Book& book, const CoverKit& panel);
    void openPage(const char* address);
    void closeSideBar();
    // The distance that takes the panel just off the left edge: its canvas's
    // width in UI units, whatever the screen's size in pixels.
    static float slideWidth(const Node* panel);

    // The running slide of each panel, by the panel's instance id.
    std::unordered_map<int64_t, Tweener> m_slides;
};
