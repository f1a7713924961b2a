/*
 * Checks what the reader saves, restores, spends and reports while a book is read and when it
 * closes. The tests scroll a scene in game time, then compare the stored book values, the captured
 * log and the recorded analytics events with what that movement should cause. Cases in one test
 * use different book ids because saves are kept by book, and events are cleared where an earlier
 * one could be mistaken for a new one.
 */
#include "core/Book.h"
#include "core/Chapter.h"
#include "economy/ChapterAccess.h"
#include "engine/ui/Toggle.h"
#include "tests/screens/UIReadScene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using UIReadProgressTest = UIReadScene;

// The default of -1 tells a value that was not saved from a saved 0, which is a real position.
int32_t saved(int32_t book, const char* key) {
    return LocalSaveManager::getBookIntValue(book, key, -1);
}

TEST_F(UIReadProgressTest, ThePositionIsWrittenEveryFiveSecondsOnlyWhenItChangedAndZeroAlways) {
    const auto book = makeBook(1, {3000, 3000});
    openReader(book);
    const auto saves = [this] {
        int count = 0;
        // The whole line has to match, so other log lines about saving do not count.
        for (const auto& line : log.lines())
            count += line.text == "保存位置";
        return count;
    };
    EXPECT_EQ(saves(), 1) << "the first frame saves";
    EXPECT_EQ(saved(1, "readPos"), 0);
    // The first frame saves, then 5 and 10 seconds later, which makes three. The extra tenth of a
    // second puts the last one clearly inside the wait.
    seconds(10.1);
    EXPECT_EQ(saves(), 3) << "at the top, 0 is written every time";
    scrollTo(1234.6f);
    // Ten seconds span two saving intervals, but the offset changed once, so the count goes from 3
    // to 4. The fraction is cut off: 1234.6 is stored as 1234.
    seconds(10);
    EXPECT_EQ(saves(), 4) << "elsewhere, once";
    EXPECT_EQ(saved(1, "readPos"), 1234);
    EXPECT_EQ(saved(1, "readChapter"), 1);

    // Pulled past the top, as a drag stretches the view before it springs back.
    content()->setAnchoredPosition({0, -159});
    // The view stands at -159 here, and the position is stored as 0 rather than as a negative
    // number.
    reader->SaveReadPosition();
    EXPECT_EQ(saved(1, "readPos"), 0);
}

TEST_F(UIReadProgressTest, TheBookOpensAgainExactlyWhereItWasLeftAtEveryWindowSize) {
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(width);
        Screen::setSize(width, height);
        // The width also serves as the book's id, which keeps the saves of the two window sizes
        // apart.
        const auto book = makeBook(width, {3000, 3000, 3000});
        // Stored before the reader opens, because the position is restored during the opening.
        LocalSaveManager::saveBookIntValue(width, "readPos", 4321);
        LocalSaveManager::saveBookIntValue(width, "readChapter", 2);
        openReader(book);
        step();
        EXPECT_FLOAT_EQ(offset(), 4321);
        EXPECT_FLOAT_EQ(RectTransform::of(row(book, 1).content->node())->rect().width, 960)
            << "rows are laid out at the window's width";
        ASSERT_TRUE(lastEvent("read_book"));
        EXPECT_EQ(lastEvent("read_book")->parameters.at(1).second, "2");
        // Another second passes to show that no delayed layout or start-position step moves the
        // text afterwards.
        seconds(1.1);
        EXPECT_FLOAT_EQ(offset(), 4321);
        UIManager::CloseUI<UIRead>();
        step();
    }
}

TEST_F(UIReadProgressTest, ClosingReportsReadLastOnlyForAPaidLastChapter) {
    struct Case {
        std::vector<size_t> lengths;
        bool paid;
        bool readLast;
    };
    // The first book's chapter 4 is paid. The second book ends on the same chapter still locked,
    // and the third on a free one, so neither of those reports read_last.
    const Case cases[] = {
        {{3000, 3000, 3000, 3000}, true, true},
        {{3000, 3000, 3000, 3000}, false, false},
        {{3000, 3000, 3000}, false, false},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        const auto book = makeBook(id, c.lengths);
        if (c.paid)
            LocalSaveManager::saveBookIntArrValue(id, "unlock", 4);
        openAndSettle(book);
        scrollTo(float(startOf(book, book->maxChapter)));
        ASSERT_EQ(tracked(), book->maxChapter);
        // Drops the events of opening and scrolling, so the exact list below holds those of the
        // closing alone, in their order.
        sdk.events.clear();
        close();
        const std::vector<std::string> expected = c.readLast
                                                      ? std::vector<std::string>{"exit_book", "read_last"}
                                                      : std::vector<std::string>{"exit_book"};
        EXPECT_EQ(eventNames(), expected);
        EXPECT_EQ(saved(id, "readChapter"), book->maxChapter);
        EXPECT_FALSE(reader);
        ++id;
    }
}

TEST_F(UIReadProgressTest,
       AutoUnlockSpendsOnTheTrackedChapterOnlyWhenTheBalanceCoversItAndNothingIsLockedBefore) {
    struct Case {
        int64_t tickets;
        bool earlierLocked;
        bool unlocked;
        int64_t balance;
    };
    // The price is 4. A balance of 4 just covers it and leaves 0, 3 is too little, and 10 would be
    // enough but stays unspent because chapter 4 is locked before chapter 5.
    const Case cases[] = {{4, false, true, 0}, {3, false, false, 3}, {10, true, false, 10}};
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        UserData::recharge = c.tickets;
        UserData::consumeTicket = 0;
        const auto book = makeBook(id, {3000, 3000, 3000, 3000, 3000, 3000});
        // Off at first in the third case, or passing chapter 4 would unlock it and remove the
        // earlier lock the case needs.
        book->autoUnlock = !c.earlierLocked;
        openAndSettle(book);
        // Chapter 4's beginning comes up from below. Or: the reader went on
        // to chapter 5 with the switch off, past chapter 4, and switches it on
        // there; chapter 5 has a locked chapter before it.
        const int32_t target = c.earlierLocked ? 5 : 4;
        // Tracking goes by what comes up at the lower edge. Locked chapter 5 shows a short
        // preview, so with its start at the top chapter 6 is already the tracked one.
        const int32_t onScreen = c.earlierLocked ? 6 : 4;
        if (!c.earlierLocked) {
            // Puts the start of chapter 4 right at the lower edge of the view, which is enough to
            // make it the tracked chapter.
            scrollTo(float(startOf(book, 4)) - visibleHeight());
        } else {
            scrollTo(float(startOf(book, 5)));
            book->autoUnlock = true;
            // A small further scroll, so that the reader handles a movement with the switch on;
            // the one before happened with it off.
            scrollTo(float(startOf(book, 5)) + 10);
        }
        ASSERT_EQ(tracked(), onScreen);
        EXPECT_EQ(book->chapters[size_t(target - 1)]->havePay, c.unlocked);
        EXPECT_EQ(UserData::getTicket(), c.balance);
        EXPECT_EQ(reader->money_text->text(), std::to_string(c.balance));
        EXPECT_EQ(lastEvent("unlock_chapter") != nullptr, c.unlocked);
        if (c.unlocked) {
            EXPECT_EQ(lastEvent("unlock_chapter")->parameters.at(2).second, "4") << "the balance before";
            EXPECT_EQ(row(book, 4).content->text(), *book->chapters[3]->text());
            // Scrolling on to chapter 5 finds no tickets left.
            seconds(0.2);
            scrollTo(float(startOf(book, 5)) - visibleHeight());
            EXPECT_EQ(tracked(), 5);
            EXPECT_FALSE(book->chapters[4]->havePay);
            EXPECT_TRUE(row(book, 5).unlock_group->activeSelf());
        }
        UIManager::CloseUI<UIRead>();
        step();
        // Without this, the unlock event of the first case would still be found in the cases that
        // expect none.
        sdk.events.clear();
        ++id;
    }
}

TEST_F(UIReadProgressTest, TheSwitchOfOneRowSwitchesEveryRowAndIsWrittenAndReportedOnce) {
    // Two tickets are below the price of 4, so switching on unlocks nothing and adds no event of
    // its own.
    UserData::recharge = 2;
    const auto book = makeBook(1, {3000, 3000, 3000, 900, 900, 900});
    openAndSettle(book);
    sdk.events.clear();
    row(book, 5).check_auto_unlock->setIsOn(true);
    for (int32_t id : {4, 5, 6})
        EXPECT_TRUE(row(book, id).check_auto_unlock->isOn()) << id;
    EXPECT_TRUE(book->autoUnlock);
    EXPECT_EQ(saved(1, "autoUnlock"), 1);
    // One event for three rows: the rows that are switched along with this one do not report
    // again.
    EXPECT_EQ(eventNames(), std::vector<std::string>{"open_auto_unlock"});
    // Brings the row into view, as the next change is made by a tap and not by setting the toggle.
    scrollTo(float(startOf(book, 4)));
    tap(row(book, 4).check_auto_unlock->node());
    EXPECT_FALSE(row(book, 6).check_auto_unlock->isOn());
    EXPECT_EQ(saved(1, "autoUnlock"), 0);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"open_auto_unlock", "close_auto_unlock"}));
}

TEST_F(UIReadProgressTest, DelayedStepsAndListenersEndWithTheWindow) {
    const auto book = makeBook(1, {3000, 3000});
    openReader(book);
    // The window closes this soon after opening so that delayed steps, among them the
    // start-position pass and the one begun by the tap, are still pending.
    seconds(0.3);
    tap(reader->scroll_view->node());
    close();
    ASSERT_FALSE(reader);
    log.clear();
    // Longer than the five-second saving interval, so a saving routine that outlived the window
    // would write its log line.
    seconds(6);
    // These three changes reach whatever still listens for the theme, the font size or the
    // balance; a listener left behind would act on a closed window.
    ThemeManager::setCurrentThemeColor(ThemeColor::WHITE);
    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::SMALL);
    UserData::addRecharge(4);
    EXPECT_EQ(tracked(), 0) << "the start-position pass died with the window";
    EXPECT_EQ(log.count(LogLevel::Error), 0) << logText();
    EXPECT_FALSE(log.contains(LogLevel::Info, "保存位置"));
}

} // namespace
