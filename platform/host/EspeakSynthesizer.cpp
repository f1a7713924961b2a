/*
 * Turns text into audio pieces and word or sentence events through libespeak-ng. Opening prepares
 * the library once and registers onAudio; each synthesis then sets voice and rate, points
 * s_current at the caller's sink and blocks while the library feeds onAudio. Loud audio passes
 * straight on, quiet audio is held until louder audio follows, and what is still held at the end
 * is trimmed to the allowed pause. The shared s_current is why a mutex covers the whole synthesis.
 */
#include "platform/host/EspeakSynthesizer.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace {

// Samples quieter than this are silence to the ear (about -50 dBFS).
constexpr int quietLevel = 100;

// The synthesis under way: the library's callback has no context of its own
// for pieces that start no event. Quiet audio is held back until loud audio
// follows, so the pause at the end can be cut short.
struct Current {
    // Borrowed from the caller of synthesize and set only while that call runs.
    const EspeakSynthesizer::Sink* sink = nullptr;
    int sampleRate = 0;
    std::vector<int16_t> quiet;
    std::vector<EspeakSynthesizer::Event> quietEvents;
    std::vector<EspeakSynthesizer::Event> events;
    bool aborted = false;
};
Current s_current;

// Sends at most count held samples and drops the rest, but passes on every held event, even one
// whose audio is cut. With nothing held the sink still gets a call, with an empty span.
bool flushQuiet(size_t count) {
    const bool going = (*s_current.sink)({s_current.quiet.data(), std::min(count, s_current.quiet.size())},
                                         s_current.quietEvents);
    s_current.quiet.clear();
    s_current.quietEvents.clear();
    return going;
}

// Returning 0 lets the library go on, 1 stops the synthesis.
int onAudio(short* wav, int count, espeak_EVENT* events) {
    s_current.events.clear();
    for (const espeak_EVENT* event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // A word at position 0 is one the library makes up at a clause end.
        if ((event->type != espeakEVENT_WORD && event->type != espeakEVENT_SENTENCE) ||
            event->text_position < 1)
            continue;
        // Event times are milliseconds from the start of the text.
        const auto sample = static_cast<uint64_t>(std::max(event->audio_position, 0)) *
                            static_cast<uint64_t>(s_current.sampleRate) / 1000;
        // At 22050 Hz an event at 1500 ms falls on sample 33075. The product is taken in 64 bits
        // because 32 would overflow after about 97 seconds.
        s_current.events.push_back(
            {event->type == espeakEVENT_WORD ? SpeechMarkKind::Word : SpeechMarkKind::Sentence,
             event->text_position, event->length, sample});
    }
    // A null buffer, which the library passes at the end, becomes an empty span and takes the
    // quiet branch below.
    const std::span<const int16_t> audio(wav, wav ? static_cast<size_t>(std::max(count, 0)) : 0);
    // Searching backwards finds the last loud sample, and base() points just past it. For 0, 500,
    // 20, 5 that is index 2: two samples go out, two are held.
    const auto loudEnd = std::find_if(audio.rbegin(), audio.rend(), [](int16_t sample) {
                             return std::abs(sample) >= quietLevel;
                         }).base();
    if (loudEnd == audio.begin()) {
        s_current.quiet.insert(s_current.quiet.end(), audio.begin(), audio.end());
        s_current.quietEvents.insert(s_current.quietEvents.end(), s_current.events.begin(),
                                     s_current.events.end());
        return 0;
    }
    const size_t loud = static_cast<size_t>(loudEnd - audio.begin());
    // Held audio goes first to keep the order; if the sink refuses it, the loud part is not
    // offered. Events starting in the quiet tail go out now too, which is harmless to their timing
    // since sample counts from the utterance's start.
    const bool going =
        flushQuiet(s_current.quiet.size()) && (*s_current.sink)(audio.first(loud), s_current.events);
    s_current.quiet.assign(audio.begin() + static_cast<std::ptrdiff_t>(loud), audio.end());
    // Remembered here so that synthesize reports false whatever status the library returns after a
    // stop.
    s_current.aborted = !going;
    return going ? 0 : 1;
}

std::string statusMessage(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

std::vector<SpeechVoice> listVoices() {
    std::vector<SpeechVoice> voices;
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        // The first language follows its priority byte.
        const char* language = (*voice)->languages ? (*voice)->languages + 1 : "";
        voices.push_back({(*voice)->identifier, (*voice)->name ? (*voice)->name : language, language});
    }
    return voices;
}

} // namespace

EspeakSynthesizer* EspeakSynthesizer::open() {
    // The static initialiser runs once, even with several threads, and a failure is kept too:
    // later calls return null without trying again.
    static EspeakSynthesizer* opened = []() -> EspeakSynthesizer* {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        // Synchronous mode hands the audio to the callback and returns from synthesis when it is
        // done. Each step runs only if the one before succeeded, so the logged status is that of
        // the first failure.
        if (status == ENS_OK)
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status == ENS_OK)
            status = espeak_ng_SetVoiceByName(defaultLanguage);
        if (status != ENS_OK) {
            Debug::LogError("Speech synthesizer not available: " + statusMessage(status));
            espeak_ng_ClearErrorContext(&context);
            return nullptr;
        }
        espeak_SetSynthCallback(onAudio);
        const espeak_VOICE* voice = espeak_GetCurrentVoice();
        return new EspeakSynthesizer(espeak_ng_GetSampleRate(), listVoices(),
                                     voice && voice->identifier ? voice->identifier : defaultLanguage);
    }();
    return opened;
}

EspeakSynthesizer::EspeakSynthesizer(int sampleRate, std::vector<SpeechVoice> voices,
                                     std::string defaultVoice)
    : m_sampleRate(sampleRate)
    , m_voices(std::move(voices))
    , m_defaultVoice(std::move(defaultVoice))
    , m_voice(m_defaultVoice) {}

bool EspeakSynthesizer::hasVoice(const std::string& id) const {
    return std::any_of(m_voices.begin(), m_voices.end(),
                       [&](const SpeechVoice& voice) { return voice.id == id; });
}

bool EspeakSynthesizer::synthesize(const std::string& text, const std::string& voice, float rate,
                                   const Sink& sink) {
    static std::mutex oneAtATime;
    std::lock_guard lock(oneAtATime);
    // m_voice changes only when the switch succeeds, so a voice that failed is tried again next
    // time, and one already set is not loaded anew.
    if (voice != m_voice && espeak_ng_SetVoiceByName(voice.c_str()) == ENS_OK)
        m_voice = voice;
    const float clamped = std::clamp(rate, SpeechEngine::minRate, SpeechEngine::maxRate);
    // A rate of 1.5 gives 262.5, rounded to 263 words per minute; the clamp limits the result to
    // 88 through 525.
    espeak_ng_SetParameter(espeakRATE, static_cast<int>(std::lround(clamped * normalWordsPerMinute)), 0);
    s_current.sink = &sink;
    s_current.sampleRate = m_sampleRate;
    s_current.aborted = false;
    // The size includes the terminating zero.
    const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
    // At 22050 Hz the final pause keeps at most 4410 samples, so 9000 held ones lose 4590.
    const bool spoken = status == ENS_OK && !s_current.aborted &&
                        flushQuiet(static_cast<size_t>(endPauseSeconds * m_sampleRate));
    // A failed or aborted run skips the flush, and its leftovers would otherwise open the next
    // utterance.
    s_current.quiet.clear();
    s_current.quietEvents.clear();
    s_current.sink = nullptr;
    return spoken;
}
