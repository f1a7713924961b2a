/*
 * Turns moves of the reading place into time, words and finished chapters in the open statistics
 * file. placeMoved() works out what was passed and hands the word count to moved(), which first
 * counts the time since the previous move; stop() counts the last stretch and flushes. Callers
 * pass in the current time, while the destructor reads the clock itself.
 */
#include "economy/ReadingRecorder.h"

#include "economy/ReadingStatsFile.h"
#include "engine/device/Clock.h"

#include <algorithm>
#include <utility>
#include <vector>

ReadingRecorder::ReadingRecorder(int32_t bookId)
    : m_bookId(bookId) {}

ReadingRecorder::~ReadingRecorder() {
    stop(Clock::nowUnixMillis());
}

void ReadingRecorder::countSinceLastMove(int64_t nowMillis) {
    ReadingStatsFile* file = ReadingStatsFile::instance();
    if (!m_reading || !file || nowMillis <= m_lastMoveMillis)
        return;
    // With moves at 1,000,000 and 1,300,000 ms, the 300,000 ms gap is cut to the 120,000 ms cap,
    // so time up to 1,120,000 is added.
    file->edit().addTime(m_bookId, m_lastMoveMillis, std::min(nowMillis, m_lastMoveMillis + idleCapMillis));
}

void ReadingRecorder::moved(int64_t nowMillis, int64_t wordsPassed) {
    // Must run before m_lastMoveMillis is overwritten; after a stop it adds nothing, so the pause
    // is not counted.
    countSinceLastMove(nowMillis);
    m_reading = true;
    m_lastMoveMillis = nowMillis;
    if (ReadingStatsFile* file = ReadingStatsFile::instance()) {
        if (wordsPassed > 0)
            file->edit().addWords(m_bookId, nowMillis, wordsPassed);
        file->writeIfDue(nowMillis);
    }
}

void ReadingRecorder::placeMoved(const Book& book, const ReadingPlace& place, Passage passage,
                                 int64_t nowMillis) {
    const ReadingPlace from = std::exchange(m_lastPlace, place);
    if (!from || !place || passage == Passage::Jumped) {
        moved(nowMillis);
        return;
    }
    const auto chapterOf = [&](int32_t chapterId) -> const Chapter* {
        // Id 0 wraps to a huge index, which fails the bounds check and gives null.
        const size_t index = static_cast<size_t>(chapterId - 1);
        return index < book.chapters.size() ? book.chapters[index].get() : nullptr;
    };
    const auto textOf = [&](int32_t chapterId) -> std::string_view {
        const Chapter* chapter = chapterOf(chapterId);
        return chapter && chapter->hasText() ? std::string_view(*chapter->text()) : std::string_view();
    };
    // A locked chapter shows only its preview: passing it is neither reading it whole nor finishing it.
    const auto locked = [&](int32_t chapterId) {
        const Chapter* chapter = chapterOf(chapterId);
        return chapter && chapter->needPay && !chapter->havePay;
    };
    // A move backwards leaves this at 0, yet its time still counts.
    int64_t words = 0;
    std::vector<int32_t> finished;
    if (place.chapterId == from.chapterId) {
        words = wordsBetween(textOf(from.chapterId), from.character, place.character);
    } else if (place.chapterId > from.chapterId) {
        for (int32_t id = from.chapterId; id < place.chapterId; ++id) {
            if (locked(id))
                continue;
            // Going from chapter 2 to 4 adds the rest of 2 and all of 3 here; the start of 4 is
            // added after the loop.
            words += wordsBetween(textOf(id), id == from.chapterId ? from.character : 0, INT64_MAX);
            finished.push_back(id);
        }
        words += wordsBetween(textOf(place.chapterId), 0, place.character);
    }
    // Recorded before moved(), which may write the file, so that such a write includes them.
    for (const int32_t id : finished)
        finishedChapter(id, nowMillis);
    moved(nowMillis, words);
}

void ReadingRecorder::finishedChapter(int32_t chapterId, int64_t nowMillis) {
    if (ReadingStatsFile* file = ReadingStatsFile::instance())
        file->edit().finishChapter(m_bookId, chapterId, nowMillis);
}

void ReadingRecorder::stop(int64_t nowMillis) {
    countSinceLastMove(nowMillis);
    m_reading = false;
    if (ReadingStatsFile* file = ReadingStatsFile::instance())
        (void)file->flush(nowMillis); // a failure is logged and the changes wait for the next write
}

// In "ab cd" with offsets 1 to 5, "ab" began at 0 and is left out, so the answer is 1.
int64_t wordsBetween(std::string_view text, int64_t fromUnit, int64_t toUnit) {
    int64_t words = 0;
    int64_t unit = 0;
    bool inWord = false;
    for (size_t i = 0; i < text.size() && unit < toUnit;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const bool blank = lead == ' ' || lead == '\n' || lead == '\t' || lead == '\r';
        if (!blank && !inWord && unit >= fromUnit)
            ++words;
        inWord = !blank;
        // A four-byte UTF-8 sequence takes two UTF-16 units, a surrogate pair.
        unit += length == 4 ? 2 : 1;
        i += length;
    }
    return words;
}
