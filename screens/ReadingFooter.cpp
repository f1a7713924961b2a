/*
 * Turns the session's position into the figures of the footer line and then into its text.
 * progress() reads the tracked chapter and the chapters in row order, and keeps two caches between
 * calls: word counts by chapter id, and text lengths that hold for one tracked chapter.
 * accessChanged() drops the lengths, so it has to be called after an unlock, or the book's
 * percentage is worked from the old total.
 */
#include "screens/ReadingFooter.h"

#include "core/Chapter.h"
#include "economy/ReadingRecorder.h"
#include "economy/ReadingSession.h"

#include <cmath>
#include <cstdint>

namespace {

bool isLocked(const Chapter& chapter) {
    return chapter.needPay && !chapter.havePay;
}

size_t lengthOf(const Chapter& chapter) {
    return chapter.hasText() ? chapter.textSize() : 0;
}

} // namespace

std::string ReadingProgress::text() const {
    if (chapterId <= 0)
        return {};
    const std::string dot = " \xC2\xB7 ";
    std::string line = "Chapter " + std::to_string(chapterId) + dot;
    if (locked)
        line += "preview";
    else
        line += std::to_string(chapterPercent) + "%";
    line += dot + std::to_string(bookPercent) + "% of the book";
    if (!locked)
        line += dot + (minutesLeft > 0 ? std::to_string(minutesLeft) + " min left" : "end of chapter");
    return line;
}

ReadingProgress ReadingFooter::progress(const ReadingSession& session, double wordsPerMinute) {
    ReadingProgress progress;
    const Chapter* tracked = session.trackedChapter().get();
    if (!tracked)
        return progress;
    progress.chapterId = tracked->id;
    progress.locked = isLocked(*tracked);
    progress.chapterPercent = progress.locked ? 0 : session.calcReadPercent(*tracked);
    const double done = progress.chapterPercent / 100.0;

    if (m_lengthsOf != tracked->id) {
        m_lengthsOf = tracked->id;
        m_before = m_total = 0;
        bool passed = false;
        for (const auto& chapter : session.rowChapters()) {
            // Set before the lengths are added, so the tracked chapter's own text stays out of
            // m_before; its read part is added below.
            passed = passed || chapter.get() == tracked;
            if (isLocked(*chapter))
                continue;
            m_total += lengthOf(*chapter);
            if (!passed)
                m_before += lengthOf(*chapter);
        }
    }
    // With readable chapters of 1000, 3000 and 4000 characters and the second half read, 1000 +
    // 1500 of 8000 is 31%, the fraction cut off.
    const double read =
        static_cast<double>(m_before) + (progress.locked ? 0 : done * double(lengthOf(*tracked)));
    progress.bookPercent = m_total > 0 ? static_cast<int32_t>(read / static_cast<double>(m_total) * 100) : 0;
    // Rounded up: 1000 words at 42% and 200 words a minute leave 2.9 minutes, shown as 3.
    if (!progress.locked && wordsPerMinute > 0)
        progress.minutesLeft = static_cast<int32_t>(
            std::ceil(static_cast<double>(wordsOf(*tracked)) * (1 - done) / wordsPerMinute));
    return progress;
}

int64_t ReadingFooter::wordsOf(const Chapter& chapter) {
    const auto found = m_words.find(chapter.id);
    if (found != m_words.end())
        return found->second;
    const int64_t words = chapter.hasText() ? wordsBetween(*chapter.text(), 0, INT64_MAX) : 0;
    m_words.emplace(chapter.id, words);
    return words;
}
