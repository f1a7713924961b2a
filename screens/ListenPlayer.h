#pragma once

#include "economy/ReadingSession.h"
#include "engine/ui/Hook.h"
#include "platform/SpeechEngine.h"
#include "screens/ChapterParagraphs.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reads the open book aloud, chapter after chapter, from the top line of the
// visible text. Paragraphs are handed to the speech engine a few ahead of the
// voice, so one chapter runs into the next without a pause of its own. A
// locked chapter is met as when scrolling: the player moves the text to its
// beginning through the session, which unlocks it when auto-unlock may; it is
// read if it then is readable, and otherwise the voice stops there and
// `message()` says why. A locked preview is never read.
//
// Marks of the engine become ranges of the chapters' texts: the sentence
// being spoken (for the highlight) and the word (for following the voice).
// Main thread only.
class ListenPlayer {
public:
    enum class State { Stopped, Playing, Paused };
    // Steps of the speed control, as multiples of the voice's rate.
    static constexpr float rates[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f};
    enum class SleepTimer { Off, EndOfChapter, Minutes15, Minutes30, Minutes60 };

    // A range of a chapter's text, in UTF-16 units.
    struct Spoken {
        int32_t chapterId = 0;
        int32_t start = 0;
        int32_t length = 0;
        bool operator==(const Spoken&) const = default;
    };

    // `speech` is the current engine (SpeechEngine::instance()).
    ListenPlayer(SpeechEngine& speech, ReadingSession& session);
    ~ListenPlayer();
    ListenPlayer(const ListenPlayer&) = delete;
    ListenPlayer& operator=(const ListenPlayer&) = delete;

    State state() const { return m_state; }
    // Stopped: starts at the session's place; paused: goes on where it was.
    void play();
    void pause();
    void stop();
    // Play when not playing, else pause.
    void toggle();

    float rate() const { return m_rate; }
    // The next speed step, after the fastest the slowest; the voice goes on
    // from the word it is at.
    void nextRate();
    void setRate(float rate);
    const std::string& voice() const { return m_voice; }
    // The voice's name for the player.
    std::string voiceName() const;
    // The next of the engine's voices for the book's language.
    void nextVoice();
    SleepTimer sleepTimer() const { return m_sleep; }
    void nextSleepTimer();
    // Seconds left on a timed sleep; 0 when none runs.
    double sleepSecondsLeft() const { return m_sleepLeft; }
    // Counts a timed sleep down while playing; unscaled seconds.
    void update(double seconds);

    const std::optional<Spoken>& sentence() const { return m_sentence; }
    const std::optional<Spoken>& word() const { return m_word; }
    // Why the voice stopped by itself, for the reader to show; empty otherwise.
    const std::string& message() const { return m_message; }

    Hook<const Spoken&> onSentence;
    Hook<const Spoken&> onWord;
    Hook<> onStateChange;

private:
    struct Queued {
        uint32_t utterance;
        int32_t chapterId;
        // Where the utterance's text starts in the chapter's text; a chapter's
        // spoken title stands for its heading.
        int32_t base;
        bool title;
        std::string text;
    };

    void startAt(const std::shared_ptr<Chapter>& chapter, int32_t character);
    void restartAtWord();
    void fill();
    void queue(std::string text, int32_t base, bool title);
    void beginChapter(const Chapter& chapter, int32_t from);
    void enterLockedChapter(const std::shared_ptr<Chapter>& chapter);
    void onMark(const SpeechMark& mark);
    void finishUtterance(const Queued& done);
    void stopWith(std::string message);
    void setState(State state);
    std::shared_ptr<Chapter> chapterAfter(int32_t chapterId) const;
    bool readable(const Chapter& chapter) const;
    static Spoken spokenRange(const Queued& queued, const SpeechMark& mark);

    SpeechEngine& m_speech;
    ReadingSession& m_session;
    State m_state = State::Stopped;
    float m_rate = 1.0f;
    std::string m_voice;
    SleepTimer m_sleep = SleepTimer::Off;
    double m_sleepLeft = 0.0;

    // The chapter being handed to the engine and what is left of it.
    int32_t m_fillChapter = 0;
    std::deque<SpokenParagraph> m_paragraphs;
    // A locked chapter met after the last queued one, waiting for the voice to get there.
    std::shared_ptr<Chapter> m_lockedAhead;
    std::deque<Queued> m_queued;

    std::optional<Spoken> m_sentence;
    std::optional<Spoken> m_word;
    std::string m_message;
};
