#include "core/MyEvent.h"
#include "engine/core/EventBus.h"
#include "engine/ui/Canvas.h"
#include "tests/screens/UIReadScene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using UIReadTrackingTest = UIReadScene;

int s_sizeChanges = 0;
void countSizeChange(int, const Args&) {
    ++s_sizeChanges;
}

// The tracked chapter is the last one whose beginning has come up into the
// visible text: the scroll view's area below the title bar and above the
// bottom bar while they show (below a margin at the top of the screen while
// they are away), above the progress line, not the canvas or the window.
TEST_F(UIReadTrackingTest, AChapterIsTrackedOnceItsBeginningEntersTheVisibleText) {
    struct Case {
        int width;
        int height;
        float canvasHeight;
        bool barShown;
    };
    const Case cases[] = {{540, 960, 1920, true},    {540, 960, 1920, false},  {1080, 1920, 1920, true},
                          {1080, 1920, 1920, false}, {1080, 2160, 2160, true}, {1080, 2160, 2160, false}};
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.barShown ? " bar shown" : " bar hidden"));
        Screen::setSize(c.width, c.height);
        const auto book = makeBook(id++, {3000, 3000, 3000});
        openAndSettle(book);
        if (!c.barShown) {
            tap(reader->scroll_view->node());
            seconds(0.3);
            ASSERT_FALSE(reader->bottom_bar->activeSelf());
        }
        const float visible =
            c.canvasHeight - UIRead::footerHeight -
            (c.barShown ? UIRead::titleBarHeight + UIRead::barHeight : UIRead::immersiveTopMargin);
        ASSERT_FLOAT_EQ(visibleHeight(), visible);
        const float third = float(startOf(book, 3));
        ASSERT_GT(third, float(startOf(book, 2)) + c.canvasHeight);

        scrollTo(third - visible - 1);
        EXPECT_EQ(tracked(), 2);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 2");
        scrollTo(third - visible + 1);
        EXPECT_EQ(tracked(), 3);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 3");
        scrollTo(third - visible - 1);
        EXPECT_EQ(tracked(), 2) << "back up, it has left the text again";
        UIManager::CloseUI<UIRead>();
        step();
    }
}

// Showing the bars takes the top and the bottom of the text away; hiding them
// lets a beginning in.
TEST_F(UIReadTrackingTest, TheBarSlidingIsAChangeOfTheVisibleText) {
    const auto book = makeBook(1, {3000, 3000, 3000});
    openAndSettle(book);
    const float shown = visibleHeight();
    scrollTo(float(startOf(book, 2)) - shown - 80);
    ASSERT_EQ(tracked(), 1);
    tap(reader->scroll_view->node());
    seconds(0.3);
    EXPECT_FLOAT_EQ(visibleHeight(),
                    shown + UIRead::barHeight + UIRead::titleBarHeight - UIRead::immersiveTopMargin);
    EXPECT_EQ(tracked(), 2);
    EXPECT_EQ(reader->chapter_title->text(), "Chapter 2");
}

TEST_F(UIReadTrackingTest, WithTwoBeginningsOnScreenTheLowerOneIsTracked) {
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Screen::setSize(width, height);
        const auto book = makeBook(width, {300, 3000, 3000});
        openAndSettle(book);
        ASSERT_LT(startOf(book, 2), 1500) << "both beginnings are on screen";
        EXPECT_EQ(tracked(), 2) << width;
        UIManager::CloseUI<UIRead>();
        step();
    }
}

// Chapter 1 is marked read and not reported; every other readable chapter is
// marked and reported once, the first time it is tracked; a locked one is not
// marked until it is tracked again after its unlock. The marks reach the save
// with the next position save.
TEST_F(UIReadTrackingTest, TheReadListAndFirstReadReports) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000, 3000});
    openAndSettle(book);
    const auto startOf = [&](int32_t id) { return float(this->startOf(book, id)); };
    const auto read = [this] {
        reader->SaveReadPosition();
        return (*LocalSaveManager::queryOneBook(1))["read"].get<std::vector<int32_t>>();
    };
    for (int32_t id : {2, 1, 2})
        scrollTo(startOf(id));
    // Chapter 4's short preview: the beginning of chapter 5 is just below the text.
    scrollTo(startOf(5) - visibleHeight() - 1);
    ASSERT_EQ(tracked(), 4);
    EXPECT_TRUE(session().isRead(2));
    EXPECT_FALSE(session().isRead(4));
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2}));
    std::vector<std::string> reported;
    for (const auto& event : sdk.events)
        if (event.name == "first_read_chapter")
            reported.push_back(event.parameters.at(1).second);
    EXPECT_EQ(reported, (std::vector<std::string>{"2"}));

    UserData::recharge = 4;
    ASSERT_EQ(session().unlock(book->chapters[3]), ReadingSession::UnlockResult::Unlocked);
    step();
    EXPECT_EQ(tracked(), 4);
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2})) << "unlocked while tracked";
    scrollTo(startOf(3));
    scrollTo(startOf(4));
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2, 3, 4}));
}

// After a size change or an unlock the scroll view announces the new content
// size in the same frame; the positions tracking reads are already new then.
TEST_F(UIReadTrackingTest, StartPositionsAreNewInTheFrameOfTheChange) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000, 3000});
    openAndSettle(book);
    const int32_t fifthBefore = startOf(book, 5);

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::MEDIUM);
    EXPECT_EQ(startOf(book, 5), fifthBefore) << "the same size again changes nothing";
    EXPECT_EQ(eventNames(), std::vector<std::string>{"read_book"});

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::LARGE);
    EXPECT_EQ(row(book, 1).content->fontSize(), 57);
    const int32_t fifthLarger = startOf(book, 5);
    EXPECT_GT(fifthLarger, fifthBefore);

    UserData::recharge = 4;
    session().unlock(book->chapters[3]);
    EXPECT_GT(startOf(book, 5), fifthLarger + 1000) << "chapter 4 shows its whole text";
}

TEST_F(UIReadTrackingTest, ChoosingTheCurrentSizeAgainStillResizesAndRecomputes) {
    const auto book = makeBook(1, {3000, 3000});
    openAndSettle(book);
    s_sizeChanges = 0;
    EventBus::instance().add(MyEvent::CHANGE_FONT_SIZE, &countSizeChange);
    row(book, 1).content->setFontSize(30);
    session().setExtent(*book->chapters[1], {0, 0});
    tap(reader->btn_font.get());
    tap(reader->btn_medium.get());
    EventBus::instance().remove(MyEvent::CHANGE_FONT_SIZE, &countSizeChange);
    EXPECT_EQ(s_sizeChanges, 1);
    EXPECT_EQ(row(book, 1).content->fontSize(), 52);
    EXPECT_GT(startOf(book, 2), 1000);
    EXPECT_EQ(lastEvent("change_font_size")->parameters.at(0).second, "2");
}

} // namespace
