/*
 * Checks how reading activity becomes figures per day and book, and how these survive in a JSON
 * document. A ReadingRecorder is fed moves and stops with explicit times and adds time and words
 * to the file set as current; other tests fill a ReadingStats directly and query it. No test waits
 * for real time, since each moment is passed in as Unix milliseconds built from a wall-clock time
 * in Berlin. The recorder is given only a book id, so a file must be current before it is used.
 */
#include "economy/ReadingRecorder.h"
#include "economy/ReadingStats.h"
#include "economy/ReadingStatsFile.h"
#include "economy/TimeUtil.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "tests/engine/device/TempFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t second = 1000;
constexpr int64_t minute = 60 * second;

class ReadingStatsTest : public testing::Test {
protected:
    void SetUp() override {
        // This zone has summer time, which the clock-change check needs; a zone with a fixed
        // offset would give other figures there.
        ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
        openFile();
    }
    void TearDown() override {
        // The current file is a plain pointer into m_file, so it is cleared before the fixture's
        // members are destroyed.
        ReadingStatsFile::setCurrent(nullptr);
        Clock::restoreTimeZone();
    }

    // Also serves as a restart in the middle of a test: it reads the document from disk again and
    // replaces the object in m_file. The old pointer is withdrawn first, so nothing reaches the
    // object while it is being replaced, and the new one is set only after a successful open.
    void openFile() {
        ReadingStatsFile::setCurrent(nullptr);
        DeviceResult<ReadingStatsFile> opened = ReadingStatsFile::open(m_folder / ReadingStatsFile::fileName);
        ASSERT_TRUE(opened.ok());
        m_file.emplace(std::move(opened.value()));
        ReadingStatsFile::setCurrent(&*m_file);
    }

    // Unix milliseconds of a local wall-clock time.
    static int64_t at(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minuteOfHour = 0,
                      int32_t secondOfMinute = 0) {
        // Goes from wall time to Unix time through the zone's offset at that moment, so
        // differences between two results are elapsed time. From 00:00 to 03:30 on 2027-03-28 is
        // 150 minutes, not 210.
        return TimeUtil::unixMillis(TimeUtil::fromWallMillis(
            TimeUtil::wallMillis(LocalDateTime{year, month, day, hour, minuteOfHour, secondOfMinute})));
    }
    static ReadingStats::Day day(int32_t year, int32_t month, int32_t dayOfMonth) {
        // Noon keeps the moment far from midnight and from the hour that a clock change skips.
        return ReadingStats::dayOf(at(year, month, dayOfMonth, 12));
    }
    const ReadingStats& stats() const { return m_file->stats(); }

    // Declared before m_file, so it is destroyed after it.
    TempFolder m_folder;
    std::optional<ReadingStatsFile> m_file;
};

TEST_F(ReadingStatsTest, ReadingAcrossMidnightIsSplitIntoTwoDays) {
    ReadingRecorder recorder(1);
    // From 23:50 to 00:10, a move every minute.
    for (int64_t t = at(2027, 1, 4, 23, 50); t <= at(2027, 1, 5, 0, 10); t += minute)
        recorder.moved(t, 100);
    // The stop has the same time as the last move, so it adds no time.
    recorder.stop(at(2027, 1, 5, 0, 10));

    EXPECT_EQ(stats().onDay(day(2027, 1, 4)).millis, 10 * minute);
    EXPECT_EQ(stats().onDay(day(2027, 1, 5)).millis, 10 * minute);
    // Words belong to the day of the move that reports them, and the first move counts too: ten
    // moves from 23:50 to 23:59, then eleven from 00:00 to 00:10.
    EXPECT_EQ(stats().onDay(day(2027, 1, 4)).words, 1000);
    EXPECT_EQ(stats().onDay(day(2027, 1, 5)).words, 1100);
    EXPECT_EQ(ReadingStats::dateText(day(2027, 1, 5)), "2027-01-05");
    // The midnight of a clock change is a midnight like any other.
    ReadingStats split;
    // Clocks jump from 02:00 to 03:00 that night, so the four hours on the wall are three elapsed:
    // 30 minutes before midnight and 150 after.
    split.addTime(2, at(2027, 3, 27, 23, 30), at(2027, 3, 28, 3, 30));
    EXPECT_EQ(split.onDay(day(2027, 3, 27)).millis, 30 * minute);
    EXPECT_EQ(split.onDay(day(2027, 3, 28)).millis, 150 * minute); // 00:00 to 03:30 summer time
}

TEST_F(ReadingStatsTest, TimeWithoutAMoveCountsUpToTheIdleCap) {
    const int64_t start = at(2027, 1, 4, 20);
    ReadingRecorder recorder(1);
    recorder.moved(start);
    recorder.moved(start + 90 * second);               // 90 s of reading between two moves
    recorder.moved(start + 90 * second + 30 * minute); // left alone: 2 minutes count
    recorder.stop(start + 90 * second + 31 * minute);  // a minute after the last move
    recorder.stop(start + 90 * second + 40 * minute);  // stopped already: nothing more
    recorder.moved(start + 50 * minute);               // reading again, from this move
    recorder.stop(start + 50 * minute + 10 * second);
    // 90 + 120 + 60 + 10 = 280 seconds. The gap between the stop and the move at 50 minutes adds
    // nothing, because a move after a stop only starts a new stretch.
    EXPECT_EQ(stats().allTime().millis, 90 * second + ReadingRecorder::idleCapMillis + minute + 10 * second);
}

TEST_F(ReadingStatsTest, StreaksCountDaysInARow) {
    ReadingStats reading;
    // Twenty minutes in the evening, well inside one day. In the streaks compared below, the first
    // number is the run still going and the second the longest so far.
    const auto readOn = [&](int32_t dayOfMonth) {
        reading.addTime(1, at(2027, 1, dayOfMonth, 21), at(2027, 1, dayOfMonth, 21, 20));
    };
    for (int32_t d : {1, 2, 3, 5, 6})
        readOn(d);
    // The 4th was missed: the run of three ended, a new one is two days long.
    EXPECT_EQ(reading.streaks(day(2027, 1, 6)), (ReadingStats::Streaks{2, 3}));
    // Today without reading yet does not break the streak; a whole missed day does.
    EXPECT_EQ(reading.streaks(day(2027, 1, 7)), (ReadingStats::Streaks{2, 3}));
    // The 7th has now passed without reading, so the current run drops to 0 while the longest
    // stays 3.
    EXPECT_EQ(reading.streaks(day(2027, 1, 8)), (ReadingStats::Streaks{0, 3}));

    // Reading through a midnight keeps the streak going on both days.
    reading.addTime(1, at(2027, 1, 6, 23, 50), at(2027, 1, 7, 0, 15));
    // The 15 minutes after midnight make the 7th a reading day, so the 5th, 6th and 7th form a run
    // of three.
    EXPECT_EQ(reading.streaks(day(2027, 1, 7)), (ReadingStats::Streaks{3, 3}));
    readOn(8);
    EXPECT_EQ(reading.streaks(day(2027, 1, 8)), (ReadingStats::Streaks{4, 4}));
}

TEST_F(ReadingStatsTest, FiguresSumByDayRangeAndBookAndGiveAPace) {
    ReadingStats reading;
    // With nothing read there is no pace at all, rather than a pace of zero.
    EXPECT_FALSE(reading.wordsPerMinute());
    reading.addTime(1, at(2027, 1, 4, 10), at(2027, 1, 4, 10, 4));
    reading.addWords(1, at(2027, 1, 4, 10, 4), 1000);
    EXPECT_TRUE(reading.finishChapter(1, 1, at(2027, 1, 4, 10, 4)));
    EXPECT_FALSE(reading.finishChapter(1, 1, at(2027, 1, 5, 10))); // read again: counted once
    reading.addTime(2, at(2027, 1, 6, 10), at(2027, 1, 6, 10, 6));
    reading.addWords(2, at(2027, 1, 6, 10, 6), 1500);

    // The range leaves out book 2, read on the 6th. The chapter finished again on the 5th adds
    // nothing, so the count stays 1.
    EXPECT_EQ(reading.between(day(2027, 1, 4), day(2027, 1, 5)), (ReadingStats::Totals{4 * minute, 1000, 1}));
    EXPECT_EQ(reading.ofBook(2), (ReadingStats::Totals{6 * minute, 1500, 0}));
    EXPECT_EQ(reading.allTime(), (ReadingStats::Totals{10 * minute, 2500, 1}));
    EXPECT_EQ(reading.books(), (std::vector<int32_t>{1, 2}));
    ASSERT_TRUE(reading.wordsPerMinute());
    // 2500 words in 4 + 6 minutes.
    EXPECT_DOUBLE_EQ(*reading.wordsPerMinute(), 250.0);
}

TEST_F(ReadingStatsTest, TheDocumentIsWrittenAtMostEveryThirtySecondsAndWhenReadingStops) {
    const std::filesystem::path file = m_folder / ReadingStatsFile::fileName;
    const int64_t start = at(2027, 1, 4, 20);
    ReadingRecorder recorder(3);
    // The interval is measured on the times handed to the recorder, so the test can step through
    // 41 seconds without waiting.
    recorder.moved(start, 10);
    ASSERT_TRUE(std::filesystem::exists(file)); // the first change at once
    const std::string first = readBytes(file);
    recorder.moved(start + 10 * second, 10);
    recorder.moved(start + 29 * second, 10);
    EXPECT_EQ(readBytes(file), first);
    recorder.moved(start + 31 * second, 10);
    EXPECT_NE(readBytes(file), first);
    recorder.moved(start + 40 * second, 10);
    // Only 10 seconds after the write at 31 seconds, so the interval alone would not yet cause
    // another; stopping does.
    recorder.stop(start + 41 * second);

    // A new run reads back exactly what was counted.
    const ReadingStats counted = stats();
    openFile();
    EXPECT_EQ(stats(), counted);
    // The gaps of 10, 19, 2, 9 and 1 seconds make 41, and five moves of 10 words make 50.
    EXPECT_EQ(stats().ofBook(3), (ReadingStats::Totals{41 * second, 50, 0}));
}

TEST_F(ReadingStatsTest, ADamagedDocumentIsKeptAsideWithAnErrorLine) {
    const std::filesystem::path file = m_folder / ReadingStatsFile::fileName;
    const std::string damaged[] = {
        "{\"days\": {\"2027-01-04\": {\"1\": {\"ms\": 5}}",             // cut short
        "[]",                                                           // not an object
        "{\"days\": {\"2027-02-31\": {\"1\": {\"ms\": 5}}}}",           // no such date
        "{\"days\": {\"2027-01-04\": {\"one\": {\"ms\": 5}}}}",         // no book id
        "{\"days\": {\"2027-01-04\": {\"1\": {\"ms\": -5}}}}",          // a negative figure
        "{\"days\": {\"2027-01-04\": {\"1\": {\"words\": \"many\"}}}}", // a figure of the wrong type
        "{\"finished\": {\"1\": [0]}}",                                 // no chapter number
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        writeBytes(file, bytes);
        // Inspecting reports the damage but leaves the file in place, so that openFile below still
        // finds it.
        EXPECT_FALSE(ReadingStatsFile::inspect(file).ok());
        // Created after the inspection, so the lines checked below come from the opening.
        LogCapture log;
        // Damage is not a failure to open: openFile asserts success, and the result is an empty
        // document.
        openFile();
        EXPECT_TRUE(stats().empty());
        EXPECT_TRUE(log.contains(LogLevel::Error, "is damaged"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "moved it to"));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        kept += entry.path().filename().string().starts_with("reading-stats.json.damaged-") ? 1 : 0;
    // All seven copies must still be there, so files set aside in quick succession may not
    // overwrite one another.
    EXPECT_EQ(kept, std::size(damaged));
}

TEST(WordsBetween, CountsTheWordsThatBeginInTheRange) {
    struct Case {
        std::string_view text;
        int64_t from;
        int64_t to;
        int64_t words;
    };
    // The range includes its start and excludes its end: "three" begins at 9, so 5 to 9 counts
    // nothing, and an end past the text is allowed. Positions are UTF-16 units, not bytes or
    // characters. After the emoji (0 and 1) and a space, "a" is at 3 and "b" at 5, so 3 to 6 holds
    // both.
    const Case cases[] = {
        {"one two  three", 0, 14, 3},
        {"one two  three", 1, 14, 2}, // "one" began before the range
        {"one two  three", 4, 5, 1},  // "two" begins at 4
        {"one two  three", 5, 9, 0},
        {"\xe2\x80\x9cQuiet,\xe2\x80\x9d she said.\n\nNext", 0, 100, 4},
        {"\xf0\x9f\x98\x80 a b", 3, 6, 2}, // an emoji takes two units
        {"", 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(wordsBetween(c.text, c.from, c.to), c.words);
    }
}

} // namespace
