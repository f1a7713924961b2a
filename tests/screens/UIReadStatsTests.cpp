#include "economy/ReadingRecorder.h"
#include "economy/ReadingStatsFile.h"
#include "engine/device/Clock.h"
#include "tests/screens/UIReadScene.h"

#include <gtest/gtest.h>

namespace {

// The reader counting its reading in a statistics file of its own, on a clock
// that moves only when the test moves it.
class UIReadStatsTest : public UIReadScene {
protected:
    void SetUp() override {
        UIReadScene::SetUp();
        Clock::setFixedNow(m_now);
        DeviceResult<ReadingStatsFile> opened = ReadingStatsFile::open(m_folder / ReadingStatsFile::fileName);
        ASSERT_TRUE(opened.ok());
        m_file.emplace(std::move(opened.value()));
        ReadingStatsFile::setCurrent(&*m_file);
    }
    void TearDown() override {
        ReadingStatsFile::setCurrent(nullptr);
        Clock::useSystemNow();
    }
    // Scrolls by `by` units, `seconds` of reading after the last move.
    void readOn(float by, int64_t seconds) {
        m_now += seconds * 1000;
        Clock::setFixedNow(m_now);
        scrollTo(offset() + by);
    }
    const ReadingStats& stats() const { return m_file->stats(); }

    int64_t m_now = 1'799'000'000'000;
    TempFolder m_folder;
    std::optional<ReadingStatsFile> m_file;
};

TEST_F(UIReadStatsTest, ScrollingThroughAChapterCountsItsTimeWordsAndTheChapter) {
    const auto book = makeBook(7, {3000, 3000, 3000});
    openAndSettle(book);
    const int64_t chapterWords = wordsBetween(*book->chapters[0]->text(), 0, INT64_MAX);
    // A screen's worth every 20 s, down to the beginning of chapter 2.
    int moves = 0;
    while (tracked() < 2 || session().place().chapterId < 2) {
        readOn(std::min(600.f, float(startOf(book, 2)) - offset()), 20);
        ASSERT_LT(++moves, 40);
    }
    const ReadingStats::Totals counted = stats().ofBook(7);
    EXPECT_EQ(counted.millis, int64_t{moves} * 20'000);
    EXPECT_EQ(counted.chapters, 1);
    EXPECT_NEAR(double(counted.words), double(chapterWords), 2) << "the words of chapter 1 passed the top";

    // Left alone for ten minutes, then a move: two minutes count.
    readOn(100, 600);
    EXPECT_EQ(stats().ofBook(7).millis, counted.millis + ReadingRecorder::idleCapMillis);

    // A jump to the last chapter reads nothing on its way.
    const ReadingStats::Totals beforeJump = stats().ofBook(7);
    m_now += 1000;
    Clock::setFixedNow(m_now);
    session().moveTo(ReadingPlace{3, 0});
    step();
    EXPECT_EQ(stats().ofBook(7).words, beforeJump.words);
    EXPECT_EQ(stats().ofBook(7).chapters, 1);

    // Reaching the end of the book finishes its last chapter; closing writes the file.
    readOn(5000, 20);
    readOn(5000, 20);
    close();
    EXPECT_EQ(stats().ofBook(7).chapters, 2);
    const DeviceResult<ReadingStats> stored =
        ReadingStatsFile::inspect(m_folder / ReadingStatsFile::fileName);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value(), stats());
}

} // namespace
