#pragma once

#include "economy/ReadingSession.h"

#include <cstdint>
#include <string_view>

// Turns what happens in an open book into reading statistics, in the file the
// app opened (ReadingStatsFile::instance; nothing is kept without one). The time
// between two moves of the text (by hand, by auto-scroll, by the voice) counts
// as reading, up to idleCap: a screen left alone is not read for longer than
// that. Words that passed the top of the visible text and finished chapters are
// added as they happen.
class ReadingRecorder {
public:
    static constexpr int64_t idleCapMillis = 2 * 60 * 1000;

    explicit ReadingRecorder(int32_t bookId);
    // Stops, as the reader closing does.
    ~ReadingRecorder();
    ReadingRecorder(const ReadingRecorder&) = delete;
    ReadingRecorder& operator=(const ReadingRecorder&) = delete;

    // The text moved; `wordsPassed` words went past the top of the visible text.
    void moved(int64_t nowMillis, int64_t wordsPassed = 0);
    // How the place came to a new one: read through, or jumped to (from the
    // chapter list, Home, End), which reads nothing on the way.
    enum class Passage { Read, Jumped };
    // The reading place of the open book is now `place`: a move from the last
    // one, whose words up to this one have passed the top and whose chapters
    // before this one's are finished, when it was read through. The first
    // place (the book opening) starts the reading.
    void placeMoved(const Book& book, const ReadingPlace& place, Passage passage, int64_t nowMillis);
    void finishedChapter(int32_t chapterId, int64_t nowMillis);
    // Reading stops (the reader closes, the app goes to the background): the
    // time since the last move counts, up to the cap, and the statistics are
    // written. The next move starts reading again.
    void stop(int64_t nowMillis);

    int32_t bookId() const { return m_bookId; }

private:
    // Counts the time from the last move to now, up to the cap.
    void countSinceLastMove(int64_t nowMillis);

    int32_t m_bookId;
    ReadingPlace m_lastPlace;
    // No value while reading has stopped.
    int64_t m_lastMoveMillis = -1;
    bool m_reading = false;
};

// The words of UTF-8 text that begin between two offsets counted in 16-bit
// text units, the first included. A word is a run of characters other than
// blanks and line breaks.
int64_t wordsBetween(std::string_view text, int64_t fromUnit, int64_t toUnit);
