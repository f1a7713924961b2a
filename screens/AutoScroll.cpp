/*
 * Moves the reading session's text a little per frame while gliding. Each frame, update() settles
 * the pauses first, then turns the pace into a distance through speed() and asks the session to
 * move; what the session reports back decides whether the glide goes on, follows another move or
 * ends. State and pause reason change together through setState(), which calls onChange only on a
 * real change. A new pace is saved at once.
 */
#include "screens/AutoScroll.h"

#include "economy/LocalSaveManager.h"
#include "economy/ReadingRecorder.h"
#include "economy/ReadingSession.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

bool isLocked(const Chapter& chapter) {
    return chapter.needPay && !chapter.havePay;
}

// Rounds to the nearest step before clamping: 262 gives 274 / 25 = 10 steps, so 250, while 263
// gives 275. Both bounds are multiples of the step, so the result is one too.
int32_t withinBounds(int32_t pace) {
    const int32_t stepped = (pace + AutoScroll::paceStep / 2) / AutoScroll::paceStep * AutoScroll::paceStep;
    return std::clamp(stepped, AutoScroll::minPace, AutoScroll::maxPace);
}

// A chapter without words to pace by passes at a line of ten words a second.
constexpr float unitsPerWordWithoutText = 6;

} // namespace

AutoScroll::AutoScroll(ReadingSession& session)
    : m_session(session)
    , m_pace(withinBounds(LocalSaveManager::getIntSettingData(paceKey, defaultPace))) {}

std::string AutoScroll::paceText() const {
    return fmt::format("{} wpm", m_pace);
}

void AutoScroll::setState(State state, Pause pause) {
    if (m_state == state && m_pause == pause)
        return;
    m_state = state;
    m_pause = pause;
    onChange();
}

void AutoScroll::start() {
    // Picks up the place now shown, so a restart never jumps back to where an earlier glide stood.
    m_top = m_session.visibleText().top;
    setState(State::Gliding, Pause::None);
}

void AutoScroll::stop() {
    setState(State::Off, Pause::None);
}

void AutoScroll::toggle() {
    on() ? stop() : start();
}

void AutoScroll::tap() {
    if (m_state == State::Gliding)
        setState(State::Paused, Pause::Tap);
    else if (m_state == State::Paused)
        start();
}

void AutoScroll::userMoved() {
    // Only a running glide changes, so an existing pause keeps its reason; update() depends on
    // that to resume a covered one.
    if (m_state == State::Gliding)
        setState(State::Paused, Pause::UserMove);
}

void AutoScroll::faster() {
    setPace(m_pace + paceStep);
}

void AutoScroll::slower() {
    setPace(m_pace - paceStep);
}

void AutoScroll::setPace(int32_t wordsPerMinute) {
    const int32_t pace = withinBounds(wordsPerMinute);
    if (pace == m_pace)
        return;
    m_pace = pace;
    // A failed write is an error line; the pace holds until the app closes.
    (void)LocalSaveManager::saveIntSettingData(paceKey, pace);
    onChange();
}

int64_t AutoScroll::wordsOf(int32_t chapterId) {
    if (const auto known = m_words.find(chapterId); known != m_words.end())
        return known->second;
    const std::shared_ptr<Chapter> chapter = m_session.chapter(chapterId);
    // Counted once per chapter and then kept, zero included, because speed() asks at every frame.
    const int64_t words = chapter && chapter->hasText() ? wordsBetween(*chapter->text(), 0, INT64_MAX) : 0;
    return m_words[chapterId] = words;
}

float AutoScroll::speed() {
    const std::shared_ptr<Chapter> chapter =
        m_session.chapter(m_session.placeAt(m_session.visibleText().top).chapterId);
    const int64_t words = chapter && !isLocked(*chapter) ? wordsOf(chapter->id) : 0;
    const float height = chapter ? float(m_session.extent(*chapter).height) : 0;
    // A chapter 1800 units high with 300 words gives 6 units a word, so 250 wpm moves 250 / 60 * 6
    // = 25 units a second. Locked, missing or wordless chapters use the fallback and never divide
    // by zero.
    const float unitsPerWord = words > 0 && height > 0 ? height / float(words) : unitsPerWordWithoutText;
    return float(m_pace) / 60.f * unitsPerWord;
}

bool AutoScroll::lockedRowInView(float& stopTop) const {
    const VisibleText& visible = m_session.visibleText();
    for (const std::shared_ptr<Chapter>& chapter : m_session.rowChapters()) {
        const ChapterExtent extent = m_session.extent(*chapter);
        // Stopping here needs the row's chapters in order from top to bottom.
        if (float(extent.start) > visible.bottom())
            break;
        const float end = float(extent.start + extent.height);
        if (isLocked(*chapter) && end <= visible.bottom() && end > visible.top) {
            // With 800 units visible from 1000, a locked row ending at 1700 gives a stop top of
            // 900. A row that ended above the visible top no longer counts.
            stopTop = end - visible.height;
            return true;
        }
    }
    return false;
}

void AutoScroll::update(double seconds, bool covered) {
    // Must come before the Gliding check, so that the glide moves again in the very frame that
    // uncovers the text.
    if (m_state == State::Paused && m_pause == Pause::Covered && !covered)
        start();
    if (m_state != State::Gliding)
        return;
    if (covered) {
        setState(State::Paused, Pause::Covered);
        return;
    }
    if (float stopTop = 0; lockedRowInView(stopTop)) {
        // The larger of the two tops keeps the text from sliding backwards when the row's end is
        // already above the bottom edge.
        m_session.moveTo(std::max(stopTop, m_session.visibleText().top));
        setState(State::Paused, Pause::LockedChapter);
        return;
    }
    const float shown = m_session.visibleText().top;
    // The text was moved meanwhile (a jump from the list): the glide goes on from there.
    if (std::fabs(shown - m_top) > 1)
        m_top = shown;
    const float target = m_top + speed() * float(seconds);
    m_session.moveTo(target);
    const float reached = m_session.visibleText().top;
    constexpr float tolerance = 0.001f;
    if (reached + tolerance < target) {
        // No way on at all is the end of the book; a move stopped short by a
        // purchase goes on from where it stopped.
        if (reached <= shown + tolerance)
            setState(State::Paused, Pause::EndOfBook);
        m_top = reached;
        return;
    }
    // Keeps the exact target, so small steps add up: 25 units a second is only about 0.42 a frame
    // at 60 Hz.
    m_top = target;
}
