/*
 * Drives the real reader with taps, drags and the wheel and checks what the user sees: where the
 * bars, the text and the progress line lie, how each theme paints them, and how the text scrolls.
 * A test opens a book, lets the first layout settle, sends input and then steps frames, since
 * slides and glides need frames to advance. Much hangs on the bottom bar's active flag: a tap on
 * the text goes by it to choose the slide's direction, and it stays set until a slide away has
 * ended.
 */
#include "core/ButtonKit.h"
#include "core/ThemeKit.h"
#include "engine/res/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "screens/UIUnlock.h"
#include "tests/screens/Contrast.h"
#include "tests/screens/UIReadScene.h"
#include "ui/widgets/Touch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The helpers turn anchored offsets into distances from the screen's edges, which the tests
// compare directly with the bar heights. They read the open reader at the moment of the call, so
// they also serve in the middle of a slide.
class UIReadViewTest : public UIReadScene {
protected:
    // 0 with the bar fully up, minus its height once it is away: -166 for a bar of 166.
    float barY() const { return RectTransform::of(reader->bottom_bar.get())->anchoredPosition().y; }
    // An open panel counts as part of the bar: 166 alone, 332 with the theme panel.
    float barHeight() const { return RectTransform::of(reader->bottom_bar.get())->sizeDelta().y; }
    // Where the bottom bar leaves room for the text: the progress line lies
    // between the two.
    float textBottom() const {
        // The scroll view's lower offset includes the progress line, so footerHeight comes off.
        // What is left is the bar's height, or 0 when the bar is away.
        return RectTransform::of(reader->scroll_view->node())->offsetMin().y - UIRead::footerHeight;
    }
    float footerY() const { return RectTransform::of(reader->progress_footer->node())->anchoredPosition().y; }
    // How far the title bar has slid up, and where the text starts below the top.
    float titleRaised() const { return RectTransform::of(reader->title_bar.get())->anchoredPosition().y; }
    // offsetMax is negative below the top edge, so the sign is turned to give a distance.
    float textTop() const { return -RectTransform::of(reader->scroll_view->node())->offsetMax().y; }
    void tapText() { tap(reader->scroll_view->node()); }

    // Screen pixels at 1080 x 1920 are canvas units, y down.
    void dragText(float fromY, float byY, int frames) {
        // The way is split evenly, one part a frame, so the view sees a finger in motion:
        // dragText(1400, -600, 4) passes 1250, 1100, 950 and 800. A negative byY is a finger going
        // up, which takes the text on. With 0 frames no move would be sent before the release.
        EventSystem::pointerDown(0, 540, fromY);
        step();
        for (int i = 1; i <= frames; ++i) {
            EventSystem::pointerMove(0, 540, fromY + byY * float(i) / float(frames));
            step();
        }
        EventSystem::pointerUp(0, 540, fromY + byY);
        step();
    }
};

TEST_F(UIReadViewTest, ATapOnTheTextSlidesTheBarAndClosesAnOpenPanel) {
    openAndSettle(makeBook(1, {3000, 3000}));
    EXPECT_FLOAT_EQ(barHeight(), 166);
    EXPECT_FLOAT_EQ(textBottom(), 166);
    tap(reader->btn_theme.get());
    EXPECT_TRUE(reader->theme_color_panel->activeSelf());
    EXPECT_FLOAT_EQ(barHeight(), 332);
    EXPECT_FLOAT_EQ(textBottom(), 332);

    EXPECT_FLOAT_EQ(footerY(), 332) << "the progress line stays above the bar";
    EXPECT_FLOAT_EQ(titleRaised(), 0);
    EXPECT_FLOAT_EQ(textTop(), UIRead::titleBarHeight);

    // One tap does both: it closes the panel at once and starts the slide, which needs frames to
    // finish.
    tapText();
    EXPECT_FALSE(reader->theme_color_panel->activeSelf());
    seconds(0.1);
    EXPECT_GT(titleRaised(), 0) << "the title bar slides with the bottom bar";
    EXPECT_LT(titleRaised(), UIRead::titleBarHeight);
    seconds(0.2);
    EXPECT_FALSE(reader->bottom_bar->activeSelf());
    EXPECT_FLOAT_EQ(textBottom(), 0);
    EXPECT_FLOAT_EQ(footerY(), 0);
    EXPECT_FLOAT_EQ(titleRaised(), UIRead::titleBarHeight);
    EXPECT_FLOAT_EQ(textTop(), UIRead::immersiveTopMargin);
    EXPECT_FALSE(reader->progress_footer->text().empty()) << "the progress line stays";

    // The bar comes back at 166 and not 332, because the tap that hid it also closed the panel.
    tapText();
    seconds(0.3);
    EXPECT_TRUE(reader->bottom_bar->activeSelf());
    EXPECT_FLOAT_EQ(barY(), 0);
    EXPECT_FLOAT_EQ(barHeight(), 166);
    EXPECT_FLOAT_EQ(textBottom(), 166);
    EXPECT_FLOAT_EQ(titleRaised(), 0);
    EXPECT_FLOAT_EQ(textTop(), UIRead::titleBarHeight);
}

// The second tap stops the first slide where it stands and slides from its
// own start: the bar ends as that tap asked.
TEST_F(UIReadViewTest, TwoTapsWithinASlideEndAsTheSecondAsked) {
    openAndSettle(makeBook(1, {3000, 3000}));
    tapText();
    tapText();
    seconds(0.1);
    EXPECT_TRUE(reader->bottom_bar->activeSelf());
    // 0.3 s in all. At 0.1 s the bar is still active, because its node is switched off only when
    // the slide ends.
    seconds(0.2);
    EXPECT_FALSE(reader->bottom_bar->activeSelf()) << "both taps found the bar shown";
    EXPECT_FLOAT_EQ(barY(), -166);

    // Hidden, then an opening slide cut short by a closing one.
    tapText();
    // The opening slide has already made the bar active, so this tap finds it shown and sends it
    // away again.
    tapText();
    seconds(0.3);
    EXPECT_FALSE(reader->bottom_bar->activeSelf());
    EXPECT_FLOAT_EQ(textBottom(), 0);
}

TEST_F(UIReadViewTest, EachThemePaintsTheWindowAndEveryRowAndKeepsTextsReadable) {
    struct Case {
        // A pointer to member lets the table name a button before any reader exists; it is applied
        // to the open reader in the loop.
        Ref<Node> UIRead::*button;
        ThemeColor theme;
        const char* background;
        const char* text;
        const char* mask;
        const char* close;
        const char* chapterButton;
    };
    const Case cases[] = {
        {&UIRead::btn_white, ThemeColor::WHITE, "#FFFFFF", "#000000", "chapter_img_zhezhao3",
         "cover_btn_back1", "read_btn_chapter2"},
        {&UIRead::btn_yellow, ThemeColor::YELLOW, "#F9F1DC", "#000000", "chapter_img_zhezhao2",
         "cover_btn_back1", "read_btn_chapter2"},
        {&UIRead::btn_black, ThemeColor::BLACK, "#15151D", "#CED0D1", "chapter_img_zhezhao",
         "cover_btn_back3", "read_btn_chapter"},
    };
    const auto book = makeBook(1, {900, 900, 900, 900});
    openAndSettle(book);
    const ThemeKit& kit = *reader->node()->getComponent<ThemeKit>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        // Lets a slide left from the round before finish, so that the flag read next is final and
        // the bar is there for the theme button.
        seconds(0.3);
        if (!reader->bottom_bar->activeSelf()) {
            tapText();
            seconds(0.3);
        }
        tap(reader->btn_theme.get());
        tap((reader.get()->*c.button).get());
        EXPECT_EQ(ThemeManager::getCurrentThemeColor(), c.theme);
        EXPECT_EQ(lastEvent("change_theme")->parameters.at(0).second, std::to_string(int(c.theme)));
        EXPECT_EQ(kit.background->color().toHex(), c.background);
        EXPECT_EQ(kit.title->color().toHex(), c.text);
        EXPECT_EQ(kit.btn_close->sprite()->name(), c.close);
        EXPECT_EQ(kit.btn_choose_chapter->sprite()->name(), c.chapterButton);
        // row() lays a chapter out when it is far from the view, so the theme has to reach rows
        // beyond those on screen.
        for (int32_t id = 1; id <= 4; ++id) {
            EXPECT_EQ(row(book, id).content->color().toHex(), c.text);
            EXPECT_EQ(row(book, id).mask->sprite()->name(), c.mask);
        }
        // Chapter 4 is a locked one, so its row carries the unlock controls this text belongs to.
        EXPECT_GE(contrast(row(book, 4).turn_auto_text->color(), kit.background->color()), 4.5);
        EXPECT_FALSE(reader->theme_color_panel->activeSelf());
        tapText();
        seconds(0.3);
        tap(reader->btn_theme.get());
        // Compares the addresses of the reader's own members, so the mark must be active on the
        // chosen button and inactive on the other two.
        for (const Ref<Node>* button : {&reader->btn_white, &reader->btn_yellow, &reader->btn_black})
            EXPECT_EQ((*button)->getComponent<ButtonKit>()->controlTarget->activeSelf(),
                      button == &(reader.get()->*c.button));
        tap(reader->btn_font.get());
        for (const Ref<Node>* button : {&reader->btn_small, &reader->btn_medium, &reader->btn_large}) {
            const Text* label = (*button)->getComponent<ButtonKit>()->controlTarget->getComponent<Text>();
            EXPECT_GE(contrast(label->color(), kit.bottom_background->color()), 4.5)
                << label->color().toHex();
        }
        tap(reader->btn_font.get());
    }
    // The last round chose BLACK, and the save must hold that choice.
    EXPECT_EQ(LocalSaveManager::getThemeColor(), 3);
}

TEST_F(UIReadViewTest, EveryControlIsAtLeastAFingerWide) {
    openAndSettle(makeBook(1, {900, 900, 900, 900, 900}));
    // The whole height is laid out, because only rows near the view exist otherwise and the unlock
    // buttons of chapters 4 and 5 could be absent.
    reader->layOut(0, content()->rect().height);
    // Both panels are switched on directly, so that the buttons of both are measured in one pass.
    reader->font_size_panel->setActive(true);
    reader->theme_color_panel->setActive(true);
    std::vector<Tool::Touch*> touches;
    reader->node()->getComponentsInChildren(touches);
    std::vector<Toggle*> toggles;
    reader->node()->getComponentsInChildren(toggles);
    std::vector<const Node*> controls;
    // The scroll content takes touches too, but it is the text itself and not a control.
    for (const Tool::Touch* touch : touches)
        if (touch->node() != reader->scroll_content.get())
            controls.push_back(touch->node());
    for (const Toggle* toggle : toggles)
        controls.push_back(toggle->node());
    // Keeps the loop below from passing on a list that is empty or too short.
    EXPECT_GE(controls.size(), 15u) << "11 buttons, 2 unlock buttons and 2 switches";
    for (const Node* control : controls) {
        const Rect rect = RectTransform::of(control)->rect();
        EXPECT_GE(rect.width, 132) << control->path();
        EXPECT_GE(rect.height, 132) << control->path();
    }
}

TEST_F(UIReadViewTest, TheTextScrollsByDragWithInertiaByTheWheelAndFromTheUnlockButton) {
    const auto book = makeBook(1, {3000, 3000, 3000, 900, 900});
    openAndSettle(book);
    dragText(1400, -600, 4);
    const float released = offset();
    EXPECT_GT(released, 500);
    seconds(0.5);
    EXPECT_GT(offset(), released + 100) << "the text glides on after a fling";
    EXPECT_FALSE(reader->bottom_bar->activeSelf()) << "reading on down the text puts the bars away";
    EXPECT_FLOAT_EQ(RectTransform::of(reader->title_bar.get())->anchoredPosition().y, UIRead::titleBarHeight);
    dragText(600, 300, 4);
    seconds(0.5);
    EXPECT_FALSE(reader->bottom_bar->activeSelf()) << "a drag is no tap: back up, the bars stay away";

    // The glide of the last drag has to die out first, or it would add to the wheel's distance.
    seconds(3);
    const float before = offset();
    // Negative notches go on down the text, 150 units each: -2 adds 300.
    EventSystem::wheel(540, 900, -2);
    step();
    EXPECT_NEAR(offset(), before + 300, 1);

    scrollTo(float(startOf(book, 4)));
    seconds(1);
    const Rect button = RectTransform::of(row(book, 4).btn_unlock.get())->worldRect();
    // World y runs up from the bottom and pointer y down from the top: a centre at 500 becomes
    // 1420.
    const float buttonY = 1920 - button.center().y;
    log.clear();
    const float atButton = offset();
    // The finger goes down on the unlock button itself; the drag must win over the button's tap.
    dragText(buttonY, -300, 4);
    EXPECT_GT(offset(), atButton + 200);
    EXPECT_EQ(UIManager::GetWindow<UIUnlock>(), nullptr) << "dragged, not tapped";
}

} // namespace
