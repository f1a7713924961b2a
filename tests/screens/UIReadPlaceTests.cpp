#include "engine/device/Preferences.h"
#include "tests/screens/UIReadScene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The reading place: the line at the top of the visible text, kept through
// changes of the layout and saved beside "readPos" and "readChapter".
class UIReadPlaceTest : public UIReadScene {
protected:
    static constexpr std::initializer_list<size_t> kLengths = {6000, 6000, 6000, 900, 900};

    // The height of a line of the chapter's text as it is laid out now.
    float lineHeight(const std::shared_ptr<Book>& book, int32_t id) const {
        return row(book, id).content->layout().lineHeight();
    }
    // How far the place's line is from the top of the visible text.
    float distanceFromTop(const ReadingPlace& place) const {
        return std::fabs(*session().topOf(place) - offset());
    }
    // The book's entry as the preference store holds it.
    LocalSaveManager::Document storedBook() const {
        const std::string stored = Preferences::instance()->getString(LocalSaveManager::saveKey);
        const std::optional<std::string> text = LocalSaveManager::decodeStr(stored);
        const auto document = text ? LocalSaveManager::parse(*text) : std::nullopt;
        return document ? (*document)["bookData"][0] : LocalSaveManager::Document();
    }
    int writesDuring(const std::function<void()>& action) {
        const auto count = [this] {
            int writes = 0;
            for (const auto& line : log.lines())
                writes += line.text.starts_with("保存到本地加密字串=") ? 1 : 0;
            return writes;
        };
        const int before = count();
        action();
        return count() - before;
    }
};

// The same line stays at the top through every size and back, at each
// window size: the offset changes with the text above it, the place does not.
TEST_F(UIReadPlaceTest, AFontSizeChangeKeepsTheLineAtTheTop) {
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 1920}, {1080, 2160}};
    int32_t id = 1;
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Screen::setSize(width, height);
        ThemeManager::chapterFontSizeLevel = FontSizeLevel::MEDIUM;
        const auto book = makeBook(id++, kLengths);
        openAndSettle(book);
        // Partway into a line in the middle of chapter 2.
        scrollTo(float(startOf(book, 2)) + 1234.5f);
        const ReadingPlace place = session().place();
        ASSERT_EQ(place.chapterId, 2);
        ASSERT_GT(place.character, 0);
        const float medium = offset();
        for (const FontSizeLevel level :
             {FontSizeLevel::LARGE, FontSizeLevel::SMALL, FontSizeLevel::MEDIUM}) {
            SCOPED_TRACE(int(level));
            ThemeManager::setCurrentFontSizeLevel(level);
            step();
            EXPECT_EQ(session().place(), place);
            EXPECT_LT(distanceFromTop(place), lineHeight(book, 2));
            EXPECT_EQ(tracked(), 2);
            // The bar sliding away or back changes the text's height, not its top line.
            tap(reader->scroll_view->node());
            seconds(0.3);
            EXPECT_EQ(session().place(), place);
        }
        EXPECT_NEAR(offset(), medium, lineHeight(book, 2)) << "back where it was";
        UIManager::CloseUI<UIRead>();
        step();
    }
    ThemeManager::chapterFontSizeLevel = FontSizeLevel::MEDIUM;
}

// Unlocking a chapter above the place moves the text below it down by the
// chapter's growth; the place's line stays at the top. A theme change or a
// resize of the window moves nothing.
TEST_F(UIReadPlaceTest, AnUnlockAboveAThemeChangeOrAResizeKeepsTheLine) {
    UserData::recharge = 4;
    // Previews after chapter 5, so that it is not at the end of the book.
    const auto book = makeBook(1, {6000, 6000, 6000, 900, 900, 900, 900, 900, 900, 900});
    openAndSettle(book);
    // Inside chapter 5's preview, chapter 4's above it.
    scrollTo(float(startOf(book, 5)) + 40);
    const ReadingPlace place = session().place();
    ASSERT_EQ(place.chapterId, 5);
    const float before = offset();

    ASSERT_EQ(session().unlock(book->chapters[3]), ReadingSession::UnlockResult::Unlocked);
    step();
    EXPECT_GT(offset(), before + 1000) << "chapter 4 grew above the place";
    EXPECT_EQ(session().place(), place);
    EXPECT_FLOAT_EQ(offset(), float(startOf(book, 5)) + 40) << "exactly where it was in its line";

    const float unlocked = offset();
    ThemeManager::setCurrentThemeColor(ThemeColor::WHITE);
    Screen::setSize(1080, 2160);
    step(2);
    EXPECT_FLOAT_EQ(offset(), unlocked);
    EXPECT_EQ(session().place(), place);
    Screen::setSize(540, 960);
    step(2);
    EXPECT_FLOAT_EQ(offset(), unlocked);
}

// Reopened at another window size, and at another font size, the book shows
// the same line at the top and names its chapter from the first frame.
TEST_F(UIReadPlaceTest, AReopenShowsTheSameLineAndTitleFromTheFirstFrame) {
    Screen::setSize(1080, 1920);
    const auto book = makeBook(1, kLengths);
    openAndSettle(book);
    scrollTo(float(startOf(book, 3)) + 2222);
    const ReadingPlace place = session().place();
    ASSERT_EQ(place.chapterId, 3);
    close();
    const LocalSaveManager::Document& saved = (*LocalSaveManager::queryOneBook(1))[ReadingSession::placeKey];
    EXPECT_EQ(saved["chapter"], 3);
    EXPECT_EQ(saved["character"], place.character);

    struct Case {
        int width;
        int height;
        FontSizeLevel level;
    };
    const Case cases[] = {{540, 960, FontSizeLevel::MEDIUM},
                          {1280, 720, FontSizeLevel::MEDIUM},
                          {1080, 2160, FontSizeLevel::LARGE},
                          {1080, 1920, FontSizeLevel::SMALL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::setSize(c.width, c.height);
        ThemeManager::chapterFontSizeLevel = c.level;
        openReader(book);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 3") << "from the first frame";
        EXPECT_EQ(tracked(), 3);
        EXPECT_EQ(session().place(), place);
        EXPECT_LT(distanceFromTop(place), lineHeight(book, 3));
        close();
    }
    ThemeManager::chapterFontSizeLevel = FontSizeLevel::MEDIUM;
}

// A saved place that names no chapter with a text leaves the book where
// "readPos" says, as a save from before places does.
TEST_F(UIReadPlaceTest, APlaceWithoutItsChapterFallsBackToTheSavedOffset) {
    for (const int32_t chapter : {4, 9}) {
        SCOPED_TRACE(chapter);
        const auto book = makeBook(chapter, {3000, 3000, 3000, 0});
        LocalSaveManager::saveBookIntValue(chapter, "readPos", 2500);
        LocalSaveManager::saveBookObjectInts(chapter, ReadingSession::placeKey,
                                             {{"chapter", chapter}, {"character", 10}});
        openReader(book);
        EXPECT_FLOAT_EQ(offset(), 2500);
        close();
    }
}

// "readPos", "readChapter", "readPlace" and new read marks go to the disk in
// one write; nothing changed, nothing is written. A chapter tracked later in
// the same opening is the reading chapter of the next save.
TEST_F(UIReadPlaceTest, APositionSaveIsOneDurableWriteOfWhatChanged) {
    const auto book = makeBook(1, kLengths);
    openAndSettle(book);
    scrollTo(float(startOf(book, 2)) + 500);
    EXPECT_EQ(writesDuring([this] { reader->SaveReadPosition(); }), 1);
    const LocalSaveManager::Document& saved = *LocalSaveManager::queryOneBook(1);
    EXPECT_EQ(saved["readChapter"], 2);
    EXPECT_EQ(saved["readPos"], startOf(book, 2) + 500);
    EXPECT_EQ(saved["readPlace"]["chapter"], 2);
    EXPECT_EQ(saved["read"], (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(writesDuring([this] { reader->SaveReadPosition(); }), 0);

    scrollTo(float(startOf(book, 3)) + 500);
    EXPECT_EQ(writesDuring([this] { seconds(5.1); }), 1) << "the saving routine";
    EXPECT_EQ((*LocalSaveManager::queryOneBook(1))["readChapter"], 3);
    EXPECT_EQ((*LocalSaveManager::queryOneBook(1))["read"], (std::vector<int32_t>{1, 2, 3}));

    // A save the storage refused is made again by the next one, unchanged as it is.
    scrollTo(float(startOf(book, 3)) + 900);
    state.refuseWrites(true);
    reader->SaveReadPosition();
    state.refuseWrites(false);
    EXPECT_EQ(writesDuring([this] { reader->SaveReadPosition(); }), 1);
    EXPECT_EQ(storedBook()["readPos"], startOf(book, 3) + 900);
}

} // namespace
