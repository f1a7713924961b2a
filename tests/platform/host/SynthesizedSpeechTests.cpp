/*
 * Checks that speech is delivered as marks for sentences, words and the end of an utterance, timed
 * by the audio that game time has spent. The fixture speaks to a silent output: a test queues text
 * with speak(), steps the engine, and the mark handler records each mark with the time it came.
 * Tests then compare the pieces of text marked, their order and their spacing. The last test uses
 * SDL's sound output instead and waits in real time.
 */
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "platform/host/SynthesizedSpeech.h"
#include "tests/engine/device/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Game seconds per step.
constexpr double frame = 1.0 / 30;

// A mark and the game time at which the handler received it.
struct Heard {
    SpeechMark mark;
    double time;
};

class SynthesizedSpeechTest : public ::testing::Test {
protected:
    // create() gives a pointer that can be null; a failed ASSERT here makes the framework skip the
    // test body, which would dereference it.
    void SetUp() override {
        ASSERT_TRUE(m_speech);
        m_speech->setMarkHandler([this](const SpeechMark& mark) {
            m_heard.push_back({mark, Time::unscaledTime()});
        });
    }

    // Steps until the utterance has ended (or a minute of game time has passed).
    void runUntilEnd(uint32_t utterance) {
        // Returns normally when the minute runs out, so a test that depends on the end has to
        // check ended() or endTime() itself.
        m_driver.runFor(60.0, [&] { return ended(utterance); });
    }
    bool ended(uint32_t utterance) const {
        for (const Heard& heard : m_heard)
            if (heard.mark.kind == SpeechMarkKind::End && heard.mark.utterance == utterance)
                return true;
        return false;
    }
    // Gives -1 when no end was heard, which fails the "greater than" checks made on it.
    double endTime(uint32_t utterance) const {
        for (const Heard& heard : m_heard)
            if (heard.mark.kind == SpeechMarkKind::End && heard.mark.utterance == utterance)
                return heard.time;
        return -1.0;
    }
    // Cuts by byte, so it suits ASCII text, where bytes and UTF-16 units coincide. It does not
    // look at the utterance: with several queued, marks of the others are cut from this text too.
    std::vector<std::string> spoken(const std::string& text, SpeechMarkKind kind) const {
        std::vector<std::string> out;
        for (const Heard& heard : m_heard)
            if (heard.mark.kind == kind)
                out.push_back(text.substr(heard.mark.offset, heard.mark.length));
        return out;
    }

    // Comes first because the driver and the speech are built on it and must be destroyed before
    // it.
    Engine m_engine;
    SteppingDriver m_driver{m_engine, frame};
    std::unique_ptr<SynthesizedSpeech> m_speech =
        SynthesizedSpeech::create(m_engine, SynthesizedSpeech::Output::Silent);
    std::vector<Heard> m_heard;
};

TEST_F(SynthesizedSpeechTest, SpeaksWordsAndSentencesAsGameTimeSpendsTheAudio) {
    const std::string text = "The lamp was lit. Nobody came to the door!";
    const uint32_t id = m_speech->speak({text, "", 1.0f});
    EXPECT_TRUE(m_speech->speaking());
    EXPECT_FALSE(m_speech->audible());
    runUntilEnd(id);

    EXPECT_EQ(spoken(text, SpeechMarkKind::Word),
              (std::vector<std::string>{"The", "lamp", "was", "lit", "Nobody", "came", "to", "the", "door"}));
    // A sentence's mark covers the space after it, while a word's leaves out the punctuation.
    EXPECT_EQ(spoken(text, SpeechMarkKind::Sentence),
              (std::vector<std::string>{"The lamp was lit. ", "Nobody came to the door!"}));
    // The end mark points just past the last character.
    EXPECT_EQ(m_heard.back().mark.offset, text.size());
    EXPECT_FALSE(m_speech->speaking());
    // Nine words at the voice's normal rate take seconds, not a frame; marks come in time order.
    EXPECT_GT(endTime(id), 1.5);
    for (size_t i = 1; i < m_heard.size(); ++i)
        EXPECT_GE(m_heard[i].time, m_heard[i - 1].time);
}

// A headless run steps far faster than the voice speaks, and faster than the
// synthesis at first: marks still come one by one, as the audio is spent.
TEST_F(SynthesizedSpeechTest, MarksArriveAsTheAudioIsSpentAtTheVoicesRate) {
    const std::string text = "One sentence to time. And another one after it.";
    // Speaks the text at the given rate and returns when each word came, counted from the first
    // mark. Taking times from that mark leaves out the wait for the first synthesis, which would
    // blur the comparison of rates.
    const auto wordTimes = [&](float rate) {
        m_heard.clear();
        runUntilEnd(m_speech->speak({text, "", rate}));
        std::vector<double> times;
        for (const Heard& heard : m_heard)
            if (heard.mark.kind == SpeechMarkKind::Word)
                times.push_back(heard.time - m_heard.front().time);
        return times;
    };
    const std::vector<double> normal = wordTimes(1.0f);
    ASSERT_EQ(normal.size(), 9u);
    for (size_t i = 1; i < normal.size(); ++i)
        EXPECT_GT(normal[i], normal[i - 1]) << i;
    EXPECT_EQ(m_heard.front().mark.kind, SpeechMarkKind::Sentence);
    const std::vector<double> fast = wordTimes(3.0f);
    ASSERT_EQ(fast.size(), normal.size());
    // Three times the rate should bring the last word in about a third of the time; half leaves
    // room for pauses and whole frames. A last word at 3.0 seconds would have to come before 1.5.
    EXPECT_LT(fast.back(), normal.back() * 0.5);
}

TEST_F(SynthesizedSpeechTest, QueuedUtterancesFollowEachOtherWithoutAGap) {
    const uint32_t first = m_speech->speak({"The end of one chapter.", "", 1.0f});
    const uint32_t second = m_speech->speak({"Chapter 2. It begins.", "", 1.0f});
    runUntilEnd(second);
    ASSERT_TRUE(ended(first));
    // Stays -1 if the second utterance has no word, and the check against the first one's end then
    // fails.
    double firstWord = -1.0;
    for (const Heard& heard : m_heard)
        if (heard.mark.utterance == second && heard.mark.kind == SpeechMarkKind::Word && firstWord < 0)
            firstWord = heard.time;
    EXPECT_GE(firstWord, endTime(first));
    // 0.3 seconds is nine frames, room for the short silence around a sentence but not for a fresh
    // start of the synthesis.
    EXPECT_LE(firstWord - endTime(first), 0.3);
}

TEST_F(SynthesizedSpeechTest, PauseHoldsTheVoiceAndStopDropsEverythingQueued) {
    const uint32_t id = m_speech->speak({"A long enough sentence to pause in the middle of it.", "", 1.0f});
    m_driver.runFor(0.5);
    m_speech->pause();
    // Ten seconds would be ample to finish the sentence, so an unchanged count shows that the
    // pause holds both the audio and its marks.
    const size_t heardBefore = m_heard.size();
    m_driver.runFor(10.0);
    EXPECT_EQ(m_heard.size(), heardBefore);
    // A paused utterance still counts as being spoken.
    EXPECT_TRUE(m_speech->speaking());
    m_speech->resume();
    runUntilEnd(id);
    EXPECT_TRUE(ended(id));

    m_heard.clear();
    m_speech->speak({"This is cut short after half a second.", "", 1.0f});
    m_speech->speak({"And this is never heard.", "", 1.0f});
    m_driver.runFor(0.5);
    m_speech->stop();
    // Nothing may follow the stop, not even end marks for the two utterances it dropped.
    const size_t heardAtStop = m_heard.size();
    m_driver.runFor(10.0);
    EXPECT_EQ(m_heard.size(), heardAtStop);
    EXPECT_FALSE(m_speech->speaking());
    // It speaks again afterwards, from the start of what it is given.
    const uint32_t again = m_speech->speak({"Again.", "", 1.0f});
    runUntilEnd(again);
    // The first mark after the stop belongs to the new utterance, so nothing of the old queue was
    // left over.
    EXPECT_EQ(m_heard[heardAtStop].mark.utterance, again);
}

TEST_F(SynthesizedSpeechTest, StopFromTheMarkHandlerEndsDeliveryAtOnce) {
    // Replaces the fixture's handler. It calls stop() from inside a delivery, so the speech has to
    // cope with its queue being emptied while it is handing out marks.
    m_speech->setMarkHandler([this](const SpeechMark& mark) {
        m_heard.push_back({mark, Time::unscaledTime()});
        if (mark.kind == SpeechMarkKind::Word)
            m_speech->stop();
    });
    m_speech->speak({"Two words.", "", 3.0f});
    m_driver.runFor(5.0);
    // At three times the rate several marks can fall due in one step; the second word and the end
    // must still be withheld.
    ASSERT_EQ(m_heard.size(), 2u); // the sentence, then its first word
    EXPECT_EQ(m_heard[1].mark.kind, SpeechMarkKind::Word);
}

TEST_F(SynthesizedSpeechTest, AMissingVoiceSpeaksWithTheDefaultOneAndSaysSoOnce) {
    LogCapture log;
    // Two utterances ask for the missing voice but one error is expected; the third names a voice
    // that exists.
    const uint32_t first = m_speech->speak({"Hello.", "no-such-voice", 1.0f});
    m_speech->speak({"Hello again.", "no-such-voice", 1.0f});
    const uint32_t last = m_speech->speak({"Hello.", "gmw/en-US", 1.0f});
    runUntilEnd(last);
    EXPECT_TRUE(ended(first));
    // Only the front is checked, as it belongs to the first utterance. The "again" of the second
    // starts at 6, the length of "Hello.", and would be cut as an empty string.
    EXPECT_EQ(spoken("Hello.", SpeechMarkKind::Word).front(), "Hello");
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Speech voice \"no-such-voice\" not found"));
    bool listed = false;
    for (const SpeechVoice& voice : m_speech->voices())
        listed = listed || voice.id == m_speech->defaultVoice();
    EXPECT_TRUE(listed);
}

TEST_F(SynthesizedSpeechTest, EmptyAndBlankParagraphsEndAtOnce) {
    const uint32_t empty = m_speech->speak({"", "", 1.0f});
    const uint32_t blank = m_speech->speak({" \n\t ", "", 1.0f});
    // Two steps suffice because there is no audio to spend. Each utterance gives its end mark and
    // nothing else, hence two marks in all.
    m_driver.step(2);
    EXPECT_TRUE(ended(empty));
    EXPECT_TRUE(ended(blank));
    EXPECT_EQ(m_heard.size(), 2u);
    EXPECT_FALSE(m_speech->speaking());
}

TEST_F(SynthesizedSpeechTest, AVeryLongParagraphIsSynthesizedWithinTheBufferAhead) {
    // 150 sentences of 63 characters, 9450 in all, far more than is synthesized at one time.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "The river ran on past the mill and under the old stone bridge. ";
    const uint32_t id = m_speech->speak({text, "", 3.0f});
    double mostAhead = 0.0;
    // The condition is also used to sample how far the synthesis is ahead at each check, so the
    // peak is seen and not just the final value.
    m_driver.runFor(1200.0, [&] {
        mostAhead = std::max(mostAhead, m_speech->secondsAhead());
        return ended(id);
    });
    ASSERT_TRUE(ended(id));
    EXPECT_LE(mostAhead, SynthesizedSpeech::aheadSeconds);
    // The speech lasts more than twice the permitted lead, so the limit above was really put to
    // the test.
    EXPECT_GT(endTime(id), SynthesizedSpeech::aheadSeconds * 2);
    EXPECT_EQ(spoken(text, SpeechMarkKind::Sentence).size(), 150u);
    // A word mark that had drifted off its word over the long text could land on blanks.
    for (const std::string& word : spoken(text, SpeechMarkKind::Word))
        EXPECT_NE(word.find_first_not_of(' '), std::string::npos);
}

// The real sound output: SDL's disk driver writes what it plays to a file.
TEST(SynthesizedSpeechOutput, AudioReachesTheSoundOutputOrRunsSilentSayingSoOnce) {
    TempFolder folder;
    const std::string file = (folder / "audio.raw").string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        // The inner scope closes this speech and its device before the driver is changed for the
        // second half.
        Engine engine;
        SteppingDriver driver{engine, frame};
        auto speech = SynthesizedSpeech::create(engine, SynthesizedSpeech::Output::SoundDevice);
        ASSERT_TRUE(speech);
        speech->speak({"Sound.", "", 1.0f});
        EXPECT_TRUE(speech->audible());
        // The device plays in real time on its own thread; wait for its first buffers.
        bool loud = false;
        // Waits up to 200 times 10 milliseconds, two seconds of real time, and stops at the first
        // loud sample. The engine is not stepped meanwhile.
        for (int i = 0; i < 200 && !loud; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Opened again on each pass, to read what the device has written since.
            std::ifstream in(file, std::ios::binary);
            int16_t sample = 0;
            // Reads the raw file as 16-bit samples; a level above 1000 out of 32767 is a voice and
            // not silence or faint noise.
            while (!loud && in.read(reinterpret_cast<char*>(&sample), sizeof sample))
                loud = std::abs(sample) > 1000;
        }
        EXPECT_TRUE(loud);
    }

    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // In place before the speech is created, so a warning given during creation is counted too.
    LogCapture log;
    Engine engine;
    SteppingDriver driver{engine, frame};
    auto speech = SynthesizedSpeech::create(engine, SynthesizedSpeech::Output::SoundDevice);
    bool ended = false;
    speech->setMarkHandler(
        [&](const SpeechMark& mark) { ended = ended || mark.kind == SpeechMarkKind::End; });
    speech->speak({"Silent.", "", 1.0f});
    speech->speak({"Still silent.", "", 1.0f});
    // Runs until both utterances are done. Speech without a device still delivers its marks, and
    // the two together give one warning.
    driver.runFor(30.0, [&] { return !speech->speaking(); });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(speech->audible());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "runs silent"));
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
}

} // namespace
