#pragma once

#include "engine/ui/Hook.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class ReadingSession;

// Glides a book's text at a reading pace in words per minute, a little at
// every frame, through the reading session like any other move. The pace
// becomes a speed in content units from the words and the height of the
// chapter at the top of the visible text, so it means the same in every
// chapter, size and width.
//
// It pauses when the reader moves the text (a drag, a fling, the wheel, a
// key), while something covers the text (a window or a panel; it goes on once
// that is gone), at a locked chapter whose row has come into view whole
// (auto-unlock, through the session, buys what it can before that), and at
// the end of the book. A tap pauses a glide and goes on with a paused one.
//
// The pace is kept in the save's settings as "autoScrollPace".
class AutoScroll {
public:
    static constexpr int32_t minPace = 100;
    static constexpr int32_t maxPace = 600;
    static constexpr int32_t paceStep = 25;
    static constexpr int32_t defaultPace = 250;
    static constexpr const char* paceKey = "autoScrollPace";

    enum class State { Off, Gliding, Paused };
    enum class Pause { None, Tap, UserMove, Covered, LockedChapter, EndOfBook };

    // The session outlives the glide.
    explicit AutoScroll(ReadingSession& session);

    // The state or the pace changed.
    Hook<> onChange;

    State state() const { return m_state; }
    Pause pause() const { return m_pause; }
    bool on() const { return m_state != State::Off; }
    int32_t pace() const { return m_pace; }
    // "250 wpm".
    std::string paceText() const;

    void start();
    void stop();
    void toggle();
    // A tap on the text: pauses a glide, goes on with a paused one.
    void tap();
    // The reader moved the text: a glide pauses.
    void userMoved();
    // One step faster or slower, within the bounds; kept for the next time.
    void faster();
    void slower();
    void setPace(int32_t wordsPerMinute);

    // One frame of `seconds`, with the text covered or not.
    void update(double seconds, bool covered);
    // A glide moves at every frame; a pause needs frames only while covered,
    // to go on when uncovered.
    bool needsFrame() const {
        return m_state == State::Gliding || (m_state == State::Paused && m_pause == Pause::Covered);
    }
    // Content units per second at the top of the visible text.
    float speed();

private:
    void setState(State state, Pause pause);
    // A locked chapter whose row is now in view whole, and the top that puts
    // its end at the bottom of the visible text.
    bool lockedRowInView(float& stopTop) const;
    int64_t wordsOf(int32_t chapterId);

    ReadingSession& m_session;
    State m_state = State::Off;
    Pause m_pause = Pause::None;
    int32_t m_pace = defaultPace;
    // Where the glide has come to, between whole units.
    float m_top = 0;
    std::unordered_map<int32_t, int64_t> m_words;
};
