#include "core/MyEvent.h"
#include "economy/ChapterAccess.h"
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

// The tracked chapter is the last one whose beginning lies within one screen
// height, in the offset's own units, below the offset: the canvas height, not
// the window's height in pixels.
TEST_F(UIReadTrackingTest, AChapterIsTrackedOnceItsBeginningComesUpFromBelowTheScreen) {
    struct Case {
        int width;
        int height;
        int32_t screenUnits;
    };
    const Case cases[] = {{540, 960, 1920}, {1080, 1920, 1920}, {1080, 2160, 2160}};
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::setSize(c.width, c.height);
        const auto book = makeBook(id++, {3000, 3000, 3000});
        openAndSettle(book);
        const int32_t third = book->chapters[2]->startPosY;
        ASSERT_GT(third, book->chapters[1]->startPosY + c.screenUnits);

        scrollTo(float(third - c.screenUnits - 1));
        EXPECT_EQ(tracked(), 2);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 2");
        scrollTo(float(third - c.screenUnits));
        EXPECT_EQ(tracked(), 3);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 3");
        UIManager::CloseUI<UIRead>();
        step();
    }
}

TEST_F(UIReadTrackingTest, WithTwoBeginningsOnScreenTheLowerOneIsTracked) {
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Screen::setSize(width, height);
        const auto book = makeBook(width, {300, 3000, 3000});
        openAndSettle(book);
        ASSERT_LT(book->chapters[1]->startPosY, 1500) << "both beginnings are on screen";
        EXPECT_EQ(tracked(), 2) << width;
        UIManager::CloseUI<UIRead>();
        step();
    }
}

TEST_F(UIReadTrackingTest, NothingIsTrackedBeforeTheFirstStartPositionPass) {
    const auto book = makeBook(1, {3000, 3000, 3000});
    openReader(book);
    // Laid out, though not yet measured.
    scrollTo(-RectTransform::of(row(book, 3).node())->anchoredPosition().y);
    seconds(0.8);
    EXPECT_EQ(tracked(), 0);
    EXPECT_FALSE(reader->_haveInitChapterStartPos);
    seconds(0.3);
    EXPECT_TRUE(reader->_haveInitChapterStartPos);
    EXPECT_EQ(tracked(), 3);
}

// Chapter 1 is marked read and not reported; every other readable chapter is
// marked and reported once, the first time it is tracked; a locked one is not
// marked until it is tracked again after its unlock.
TEST_F(UIReadTrackingTest, TheReadListAndFirstReadReports) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000, 3000});
    openAndSettle(book);
    const auto startOf = [&](int32_t id) { return float(book->chapters[size_t(id - 1)]->startPosY); };
    const auto read = [] { return (*LocalSaveManager::queryOneBook(1))["read"].get<std::vector<int32_t>>(); };
    for (int32_t id : {2, 1, 2})
        scrollTo(startOf(id));
    // Chapter 4's short preview: the beginning of chapter 5 is just off screen.
    scrollTo(startOf(5) - 1921);
    ASSERT_EQ(tracked(), 4);
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2}));
    std::vector<std::string> reported;
    for (const auto& event : sdk.events)
        if (event.name == "first_read_chapter")
            reported.push_back(event.parameters.at(1).second);
    EXPECT_EQ(reported, (std::vector<std::string>{"2"}));

    UserData::recharge = 4;
    ChapterAccess::unlockChapter(book->chapters[3]);
    seconds(0.2);
    EXPECT_EQ(tracked(), 4);
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2})) << "unlocked while tracked";
    scrollTo(startOf(3));
    scrollTo(startOf(4));
    EXPECT_EQ(read(), (std::vector<int32_t>{1, 2, 3, 4}));
}

// After a size change or an unlock the scroll view announces the new content
// size in the same frame; the positions tracking reads are already new then.
TEST_F(UIReadTrackingTest, StartPositionsAreNewInTheFrameOfTheChangeAndAgainAfterTheDelay) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000, 3000});
    openAndSettle(book);
    const int32_t fifthBefore = book->chapters[4]->startPosY;

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::MEDIUM);
    EXPECT_EQ(book->chapters[4]->startPosY, fifthBefore) << "the same size again changes nothing";
    EXPECT_EQ(eventNames(), std::vector<std::string>{"read_book"});

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::LARGE);
    EXPECT_EQ(row(book, 1).content->fontSize(), 57);
    const int32_t fifthLarger = book->chapters[4]->startPosY;
    EXPECT_GT(fifthLarger, fifthBefore);
    seconds(1.1);
    EXPECT_EQ(book->chapters[4]->startPosY, fifthLarger);

    UserData::recharge = 4;
    ChapterAccess::unlockChapter(book->chapters[3]);
    EXPECT_GT(book->chapters[4]->startPosY, fifthLarger + 1000) << "chapter 4 shows its whole text";
}

TEST_F(UIReadTrackingTest, ChoosingTheCurrentSizeAgainStillResizesAndRecomputes) {
    const auto book = makeBook(1, {3000, 3000});
    openAndSettle(book);
    s_sizeChanges = 0;
    EventBus::instance().add(MyEvent::CHANGE_FONT_SIZE, &countSizeChange);
    row(book, 1).content->setFontSize(30);
    book->chapters[1]->startPosY = 0;
    tap(reader->btn_font.get());
    tap(reader->btn_medium.get());
    EventBus::instance().remove(MyEvent::CHANGE_FONT_SIZE, &countSizeChange);
    EXPECT_EQ(s_sizeChanges, 1);
    EXPECT_EQ(row(book, 1).content->fontSize(), 52);
    EXPECT_GT(book->chapters[1]->startPosY, 1000);
    EXPECT_EQ(lastEvent("change_font_size")->parameters.at(0).second, "2");
}

} // namespace
