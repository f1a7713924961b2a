/*
 * Checks the hall as a whole: what it reports and requests on opening, how its balance and
 * countdown follow events, that it stops listening once closed, and that its template is usable
 * and readable. The event tests send through UserData or the EventBus and read the hall's texts
 * straight afterwards. The template tests fill the detail panel, show the panels together and then
 * walk every control or text under the hall's node.
 */
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/screens/UIHallScene.h"
#include "ui/widgets/Touch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class UIHallStartTest : public UIHallScene {
protected:
    // Every panel shown at once, after their pop-up animations, so that the
    // template can be checked as a reader would see each part of it.
    void showEveryPanel() {
        // Activating a panel does not choose a book for it, so callers tap a cover first to give
        // the detail panel its content.
        for (const Ref<Node>* panel :
             {&hall->side_bar, &hall->about, &hall->terms_panel, &hall->book_detail_panel})
            (*panel)->setActive(true);
        step(10);
    }
};

TEST_F(UIHallStartTest, TheFirstSetUpReportsTheFirstRunAndEverySetUpTheEnteringAndAsksForOrders) {
    openHall();
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"first_run", "enter_game"}));
    EXPECT_EQ(host.calls, (std::vector<FakeHost::Call>{{"QueryOrder", {}}}));
    EXPECT_EQ(hall->ver->text(), IGlobal::appVer);

    UIManager::CloseUI<UIHall>();
    // Lets the closing finish before the records are cleared, so that the second opening is
    // measured alone.
    step();
    sdk.events.clear();
    host.calls.clear();
    openHall();
    // The save is kept between the two openings, which is why first_run does not come again.
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"enter_game"}));
    EXPECT_EQ(host.calls, (std::vector<FakeHost::Call>{{"QueryOrder", {}}}));
}

TEST_F(UIHallStartTest, TheBalanceAndTheCountdownFollowTheirEvents) {
    UserData::recharge = 12;
    openHall();
    EXPECT_EQ(hall->money_text->text(), "12");
    EXPECT_EQ(hall->time->text(), "--:--:--") << "the template's text until the first count";

    UserData::addConsume(4);
    EXPECT_EQ(hall->money_text->text(), "8");
    // 7199 seconds is 1 hour, 59 minutes and 59 seconds.
    for (const auto& [seconds, shown] :
         {std::pair<int64_t, const char*>{7199, "01:59:59"}, {0, "00:00:00"}}) {
        EventBus::instance().send(MyEvent::UPDATE_TIMER, Args{seconds});
        EXPECT_EQ(hall->time->text(), shown);
    }
    // A 32-bit count is refused: the text stays at the last good value instead of showing
    // 00:00:05, and an error is logged.
    EventBus::instance().send(MyEvent::UPDATE_TIMER, Args{int32_t{5}});
    EXPECT_EQ(hall->time->text(), "00:00:00");
    EXPECT_TRUE(log.contains(LogLevel::Error, "UPDATE_TIMER without a 64-bit count of seconds"));
}

TEST_F(UIHallStartTest, AClosedHallNoLongerListens) {
    openHall();
    UIManager::CloseUI<UIHall>();
    step();
    // The reference reads as null once the hall is gone; without that, the events below would
    // prove nothing about a closed hall.
    ASSERT_FALSE(hall);
    UserData::addRecharge(3);
    EventBus::instance().send(MyEvent::UPDATE_TIMER, Args{int64_t{60}});
    EventBus::instance().send(MyEvent::UPDATE_COVER, Args{});
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(UIHallStartTest, EveryControlIsAtLeastAFingerWide) {
    openHall();
    tap(rowOf(longBook).pic->node());
    showEveryPanel();
    std::vector<Tool::Touch*> touches;
    hall->node()->getComponentsInChildren(touches);
    std::vector<Toggle*> toggles;
    hall->node()->getComponentsInChildren(toggles);
    std::vector<const Node*> controls;
    for (const auto* touch : touches)
        controls.push_back(touch->node());
    for (const auto* toggle : toggles)
        controls.push_back(toggle->node());
    // Keeps the loop from passing on an empty or nearly empty list.
    EXPECT_GE(controls.size(), 20u);
    for (const Node* control : controls) {
        const Vec2 size = RectTransform::of(control)->worldRect().size();
        EXPECT_GE(size.x, 132) << control->path();
        EXPECT_GE(size.y, 132) << control->path();
    }
}

TEST_F(UIHallStartTest, NoTextIsCutOffExceptTheDescriptionsThatSaySo) {
    // Long values for the narrow boxes: a five-digit balance here, and below 86399 seconds, which
    // is 23:59:59.
    UserData::recharge = 99999;
    openHall();
    EventBus::instance().send(MyEvent::UPDATE_TIMER, Args{int64_t{86399}});
    tap(rowOf(longBook).pic->node());
    showEveryPanel();
    const Rect screen = RectTransform::of(hall->node())->worldRect();
    std::vector<Text*> texts;
    hall->node()->getComponentsInChildren(texts);
    for (const Text* text : texts) {
        SCOPED_TRACE(text->node()->path());
        if (text->text().ends_with("…"))
            continue;
        // Lengths are compared in UTF-16 units, not bytes, so text outside ASCII is counted
        // properly.
        EXPECT_EQ(text->visibleCharacterCount(), utf16Length(text->layout().text()))
            << "what is laid out all shows";
        const Rect box = RectTransform::of(text->node())->worldRect();
        // Only text that does not wrap can run out sideways, so the width is checked for that mode
        // alone, with one unit of slack.
        if (text->horizontalOverflow() == HorizontalWrapMode::Overflow) {
            EXPECT_LE(text->preferredWidth(), box.width + 1) << "no text runs out of its box";
        }
        EXPECT_GE(box.xMin(), screen.xMin());
        EXPECT_LE(box.xMax(), screen.xMax());
        EXPECT_GE(box.yMin(), screen.yMin());
        EXPECT_LE(box.yMax(), screen.yMax());
    }
}

} // namespace
