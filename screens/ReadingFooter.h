#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class ReadingSession;
struct Chapter;

// What the reader's footer line says: the chapter on screen, how far into it
// (the same figure as the chapter list's), how far into the book's readable
// chapters by the length of their text, and the minutes left in the chapter
// at the reader's pace. A locked chapter shows that it is a preview instead.
struct ReadingProgress {
    int32_t chapterId = 0;
    bool locked = false;
    int32_t chapterPercent = 0;
    int32_t bookPercent = 0;
    int32_t minutesLeft = 0;

    bool operator==(const ReadingProgress&) const = default;
    // "Chapter 3 · 42% · 12% of the book · 6 min left"
    std::string text() const;
};

// Works the figures out for the session as it stands, counting each
// chapter's words once and the length of the readable text before the
// chapter on screen once per chapter, so that a scrolled frame costs a few
// sums.
class ReadingFooter {
public:
    ReadingProgress progress(const ReadingSession& session, double wordsPerMinute);
    // A chapter was unlocked: the readable text is longer.
    void accessChanged() { m_lengthsOf = 0; }

private:
    int64_t wordsOf(const Chapter& chapter);

    std::unordered_map<int32_t, int64_t> m_words;
    // The readable text's length before the chapter m_lengthsOf, and in all.
    int32_t m_lengthsOf = 0;
    size_t m_before = 0;
    size_t m_total = 0;
};
