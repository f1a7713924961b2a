/*
 * Follows the side menu frame by frame and then taps the hall's buttons one at a time. The bar
 * rests at x = -1080 outside the canvas and at 0 when open; a tap starts the slide without moving
 * the bar, and each step advances it by one frame. That is why the tests can name the exact step
 * at which a slide has to end. The button table opens whatever holds the button first, then checks
 * the log line and the effect of the tap.
 */
#include "engine/device/Screen.h"
#include "engine/ui/PointerEvent.h"
#include "tests/screens/UIHallScene.h"
#include "ui/framework/UiSettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using UIHallMenuTest = UIHallScene;

// The slide lasts ActTime (0.2 s), six frames of 1/30 s.
constexpr int kSlideFrames = 6;

TEST_F(UIHallMenuTest, TheMenuSlidesInFromTheCanvasEdgeOnEveryScreenSize) {
    // Both sizes have the same shape, the second with half the pixels, so the positions in canvas
    // units have to come out the same.
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
        SCOPED_TRACE(width);
        // Set before the hall opens, so that the hall is laid out for this size from the start.
        Screen::setSize(width, height);
        openHall();
        tap(hall->btn_sidebar.get());
        EXPECT_TRUE(hall->side_bar->activeSelf());
        EXPECT_TRUE(hall->mask->activeSelf());
        EXPECT_EQ(sideBarX(), -1080) << "the canvas is 1080 units wide whatever the pixels";
        float previous = sideBarX();
        // Frames 1 to 5 have to move right each time and stay short of the end, and the step after
        // the loop is the sixth, which lands on 0.
        for (int frame = 1; frame < kSlideFrames; ++frame) {
            step();
            EXPECT_GT(sideBarX(), previous);
            EXPECT_EQ(sideBarX(), std::round(sideBarX())) << "whole units";
            previous = sideBarX();
        }
        step();
        EXPECT_EQ(sideBarX(), 0);
        // The next round needs a newly opened hall, so this one is closed and given a frame to go.
        UIManager::CloseUI<UIHall>();
        step();
    }
}

// On the screen the mask covers the menu button as soon as the menu opens,
// so a second tap reaches the button's handler only from code.
TEST_F(UIHallMenuTest, ASecondTapRestartsTheSlideFromTheEdge) {
    openHall();
    // The handler learns which button was tapped from pointerPress, so an event with that field
    // alone is enough to call it directly.
    PointerEvent tapOnButton;
    tapOnButton.pointerPress = hall->btn_sidebar;
    hall->OnBtnClick(tapOnButton);
    step(2);
    EXPECT_GT(sideBarX(), -1080);
    hall->OnBtnClick(tapOnButton);
    EXPECT_EQ(sideBarX(), -1080);
    // Five frames after the second tap the bar is still on its way. The first slide had run two
    // frames and would have finished after four more, so if it were still moving the bar, x would
    // already be 0.
    step(kSlideFrames - 1);
    EXPECT_LT(sideBarX(), 0);
    step();
    EXPECT_EQ(sideBarX(), 0) << "ActTime after the second tap";
    // Once the bar has arrived, nothing left over from the first slide may move it again.
    step(3);
    EXPECT_EQ(sideBarX(), 0);
    EXPECT_TRUE(hall->mask->activeSelf());
}

TEST_F(UIHallMenuTest, TheMaskStopsTheOpeningSlideAndSlidesTheMenuOutFromWhereItStood) {
    openHall();
    tap(hall->btn_sidebar.get());
    // Right of the opening menu, on the mask.
    const Vec2 onMask = Canvas::of(hall->node())->canvasToScreen({1040, 960});
    // The press and the release are sent apart, with a frame between them, so the position can be
    // read while the pointer is still down.
    EventSystem::pointerDown(0, onMask.x, onMask.y);
    step();
    const float stood = sideBarX();
    ASSERT_LT(stood, 0) << "still opening";
    EventSystem::pointerUp(0, onMask.x, onMask.y);
    step();
    EXPECT_FALSE(hall->mask->activeSelf()) << "at once";
    // The frame of the release leaves the bar where it stood. The closing slide then takes six
    // more frames from there, however short the remaining way is.
    EXPECT_EQ(sideBarX(), stood);
    float previous = stood;
    for (int frame = 1; frame < kSlideFrames; ++frame) {
        step();
        EXPECT_LT(sideBarX(), previous);
        EXPECT_TRUE(hall->side_bar->activeSelf());
        previous = sideBarX();
    }
    step();
    EXPECT_EQ(sideBarX(), -1080);
    EXPECT_FALSE(hall->side_bar->activeSelf()) << "hidden when the slide ends";
}

// The button is given as a path from the hall's node, and its last part is also the name expected
// in the log. The function holds the check that belongs to this button alone.
struct ButtonCase {
    const char* name;
    const char* button;
    // Whether the button lies on the side menu or on the terms panel.
    enum { Hall, Menu, Terms } on;
    std::function<void(UIHallScene&)> expect;
};
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class UIHallButtonTest : public UIHallScene, public testing::WithParamInterface<ButtonCase> {};

TEST_P(UIHallButtonTest, EachButtonDoesItsOwnThing) {
    const ButtonCase& c = GetParam();
    openHall();
    // Buttons on the terms panel need the menu as well, because the panel is opened from a button
    // there; the full slide is waited for before that button is tapped.
    if (c.on != ButtonCase::Hall) {
        tap(hall->btn_sidebar.get());
        step(kSlideFrames);
    }
    if (c.on == ButtonCase::Terms) {
        tap(hall->btn_terms.get());
        ASSERT_TRUE(hall->terms_panel->activeSelf());
    }
    // The taps that opened the menu and the panel may have logged as well, so only what the tested
    // tap writes is left to search.
    log.clear();
    tap(hall->node()->find(c.button));
    // Only the part after the last slash is logged: TopBar/btn_money gives btn_money. A path
    // without a slash would be used whole, since npos + 1 wraps to 0.
    EXPECT_TRUE(
        log.contains(LogLevel::Info, std::string("点击了按钮") +
                                         std::string(c.button).substr(std::string(c.button).rfind('/') + 1)));
    c.expect(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, UIHallButtonTest,
    testing::Values(ButtonCase{"money", "TopBar/btn_money", ButtonCase::Hall,
                               [](UIHallScene& s) { EXPECT_TRUE(s.shopOpenedWithTheBalance()); }},
                    ButtonCase{"terms", "side_bar/Menu/btn_terms", ButtonCase::Menu,
                               [](UIHallScene& s) { EXPECT_TRUE(s.hall->terms_panel->activeSelf()); }},
                    ButtonCase{"about", "side_bar/Menu/btn_about", ButtonCase::Menu,
                               [](UIHallScene& s) { EXPECT_TRUE(s.hall->about->activeSelf()); }},
                    ButtonCase{"feedback", "side_bar/Menu/btn_feedback", ButtonCase::Menu,
                               [](UIHallScene& s) {
                                   // Comparing the whole list also proves that the tap opened one
                                   // address and no more.
                                   EXPECT_EQ(s.opened,
                                             (std::vector<std::string>{
                                                 std::string("mailto:") + UiSettings::supportEmail +
                                                 "?subject=Meet%20a%20problem%20about%20velnor&body="}));
                               }},
                    ButtonCase{"licence", "terms_panel/Card/Links/terms_panel_btn_terms", ButtonCase::Terms,
                               [](UIHallScene& s) {
                                   EXPECT_EQ(s.opened, (std::vector<std::string>{UiSettings::licenseUrl}));
                               }},
                    ButtonCase{"privacy", "terms_panel/Card/Links/terms_panel_btn_privacy", ButtonCase::Terms,
                               [](UIHallScene& s) {
                                   EXPECT_EQ(s.opened, (std::vector<std::string>{UiSettings::privacyUrl}));
                               }}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

} // namespace
