#pragma once

#include "platform/SpeechEngine.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The in-process speech synthesizer of the desktop (libespeak-ng). The library
// keeps its state process-wide, so there is one of these per process and one
// synthesis at a time; it is opened on first use and never closed.
class EspeakSynthesizer {
public:
    // The language whose voice speaks when none is asked for.
    static constexpr const char* defaultLanguage = "en";
    static constexpr int normalWordsPerMinute = 175;
    // The longest silence at the end of a synthesis: the pause between two
    // paragraphs, and between a chapter's end and the next one's title.
    static constexpr double endPauseSeconds = 0.2;

    // A word or sentence start in the synthesizer's terms: a 1-based code
    // point position and length in the text given, and the audio sample of the
    // utterance at which it is heard.
    struct Event {
        SpeechMarkKind kind = SpeechMarkKind::Word;
        int position = 0;
        int length = 0;
        uint64_t sample = 0;
    };
    // Takes each piece of audio as it is made, with the events it starts;
    // answers false to abort the synthesis.
    using Sink = std::function<bool(std::span<const int16_t> samples, std::span<const Event> events)>;

    // The synthesizer, or null (with an error line) when the library or its
    // data cannot be opened.
    static EspeakSynthesizer* open();

    int sampleRate() const { return m_sampleRate; }
    // Voices by their identifier in the library's data ("gmw/en-US").
    const std::vector<SpeechVoice>& voices() const { return m_voices; }
    const std::string& defaultVoice() const { return m_defaultVoice; }
    bool hasVoice(const std::string& id) const;

    // Speaks `text` (UTF-8, plain) with a voice of voices() at `rate` times its
    // normal rate, ending with a pause of at most endPauseSeconds. False when
    // aborted or failed.
    // Not to be called from two threads at once.
    bool synthesize(const std::string& text, const std::string& voice, float rate, const Sink& sink);

private:
    EspeakSynthesizer(int sampleRate, std::vector<SpeechVoice> voices, std::string defaultVoice);

    int m_sampleRate;
    std::vector<SpeechVoice> m_voices;
    std::string m_defaultVoice;
    std::string m_voice;
};
