/*
 * Turns queued utterances into audio and reports marks in the text as playback reaches them. A
 * worker thread takes jobs from a queue guarded by a mutex and fills the buffer with samples and
 * marks; the audio callback, or elapsed frame time when silent, uses up the samples, and the frame
 * tick delivers the marks that have come due. The generation number in a job tells work queued
 * before a stop from work queued after it. Pause state and the count of unfinished utterances
 * belong to the main thread and take no lock.
 */
#include "platform/host/SynthesizedSpeech.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/host/EspeakSynthesizer.h"
#include "platform/host/SdlAudioOutput.h"
#include "platform/host/SpeechText.h"

#include <algorithm>
#include <cmath>

namespace {

// How long silent playback waits for a synthesis that has fallen behind
// before it gives up for this frame.
constexpr double behindWaitSeconds = 5.0;

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

} // namespace

std::unique_ptr<SynthesizedSpeech> SynthesizedSpeech::create(Engine& engine, Output output) {
    EspeakSynthesizer* synthesizer = EspeakSynthesizer::open();
    if (!synthesizer)
        return nullptr;
    return std::unique_ptr<SynthesizedSpeech>(new SynthesizedSpeech(engine, *synthesizer, output));
}

SynthesizedSpeech::SynthesizedSpeech(Engine& engine, EspeakSynthesizer& synthesizer, Output output)
    : m_engine(engine)
    , m_synthesizer(synthesizer)
    , m_buffer(static_cast<size_t>(aheadSeconds * synthesizer.sampleRate()))
    , m_output(output) {
    // Started in the body, when all members are initialised, since the thread uses the mutex,
    // queue and buffer at once.
    m_worker = std::thread([this] { synthesizeQueued(); });
    m_system = m_engine.addSystem(FramePhase::Input, [this] { tick(); });
}

SynthesizedSpeech::~SynthesizedSpeech() {
    // The tick and the sound callback both use this object, so they go first, while the buffer
    // still exists.
    m_engine.removeSystem(m_system);
    m_sound.reset();
    {
        std::lock_guard lock(m_jobsMutex);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_quit = true;
    }
    m_jobsChanged.notify_all();
    m_buffer.clear();
    m_worker.join();
}

std::vector<SpeechVoice> SynthesizedSpeech::voices() const {
    return m_synthesizer.voices();
}

std::string SynthesizedSpeech::defaultVoice() const {
    return m_synthesizer.defaultVoice();
}

bool SynthesizedSpeech::audible() const {
    // Until the first attempt to open it, a sound device is assumed to work; afterwards only an
    // open output counts.
    return m_sound != nullptr || (m_output == Output::SoundDevice && !m_outputTried);
}

int SynthesizedSpeech::sampleRate() const {
    return m_synthesizer.sampleRate();
}

double SynthesizedSpeech::secondsAhead() const {
    return static_cast<double>(m_buffer.written() - m_buffer.played()) / sampleRate();
}

uint32_t SynthesizedSpeech::speak(const SpeechUtterance& utterance) {
    std::string voice = utterance.voice.empty() ? defaultVoice() : utterance.voice;
    if (!m_synthesizer.hasVoice(voice)) {
        if (voice != m_missingVoice)
            Debug::LogError("Speech voice \"" + voice + "\" not found; speaking with the default voice \"" +
                            defaultVoice() + "\"");
        m_missingVoice = voice;
        voice = defaultVoice();
    }
    const uint32_t id = m_nextId++;
    {
        std::lock_guard lock(m_jobsMutex);
        // The generation is taken on queuing, so a later stop makes the job stale even if the
        // worker has already picked it up.
        m_jobs.push_back({id, utterance.text, std::move(voice), std::clamp(utterance.rate, minRate, maxRate),
                          m_buffer.generation()});
    }
    m_jobsChanged.notify_all();
    // The tick runs on this same thread, so the End mark cannot be delivered before the utterance
    // is counted.
    ++m_unfinished;
    openOutput();
    updateOutput();
    return id;
}

void SynthesizedSpeech::pause() {
    m_paused = true;
    updateOutput();
}

void SynthesizedSpeech::resume() {
    m_paused = false;
    updateOutput();
}

void SynthesizedSpeech::stop() {
    {
        std::lock_guard lock(m_jobsMutex);
        m_jobs.clear();
    }
    m_buffer.clear();
    // Dropped utterances deliver no End mark to count them down, so the count is reset here.
    m_unfinished = 0;
    m_owedSamples = 0.0;
    updateOutput();
}

void SynthesizedSpeech::openOutput() {
    if (m_outputTried)
        return;
    // Set whatever the outcome, so the device is tried once, at the first utterance.
    m_outputTried = true;
    if (m_output != Output::SoundDevice)
        return;
    auto sound = SdlAudioOutput::open(sampleRate(), [this](std::span<int16_t> out) {
        const size_t count = m_buffer.read(out);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), int16_t{0});
    });
    if (!sound.ok()) {
        Debug::LogWarning("Speech has no sound output (" + sound.error().message + "); it runs silent");
        return;
    }
    m_sound = std::move(sound.value());
    Debug::Log(std::string("Speech plays through the \"") + m_sound->driver() + "\" audio driver");
}

void SynthesizedSpeech::updateOutput() {
    if (m_sound)
        m_sound->setPaused(m_paused || m_unfinished == 0);
}

void SynthesizedSpeech::tick() {
    if (m_unfinished == 0 || m_paused)
        return;
    if (m_sound)
        deliverDue();
    else
        spendSilently(Time::unscaledDeltaTime());
    if (m_unfinished > 0)
        m_engine.requestNextFrame();
    updateOutput();
}

void SynthesizedSpeech::spendSilently(double seconds) {
    // Fractions carry over: at 22050 Hz a frame of 0.016 s owes 352.8 samples, of which 352 are
    // skipped and 0.8 is added to the next frame.
    m_owedSamples += seconds * sampleRate();
    while (m_unfinished > 0 && !m_paused) {
        const auto owed = static_cast<size_t>(m_owedSamples);
        m_owedSamples -= static_cast<double>(m_buffer.skip(owed));
        deliverDue();
        if (m_owedSamples < 1.0 || m_unfinished == 0 || m_paused)
            break;
        // A whole sample still owed means the buffer ran dry. After a timeout the debt stays, and
        // the next frame tries again.
        if (!m_buffer.waitForAudio(m_buffer.generation(), behindWaitSeconds)) {
            Debug::LogWarning("Speech synthesis fell behind by more than " +
                              std::to_string(static_cast<int>(behindWaitSeconds)) + " s");
            break;
        }
    }
    if (m_unfinished == 0)
        m_owedSamples = 0.0;
}

void SynthesizedSpeech::deliverDue() {
    m_due.clear();
    m_buffer.takeDue(m_due);
    const uint64_t generation = m_buffer.generation();
    for (const SpeechMark& mark : m_due) {
        // The handler may have stopped the speech; the rest is then void.
        if (m_buffer.generation() != generation)
            return;
        // Counted down before delivery, so speaking() is already false when the handler of the
        // last End runs.
        if (mark.kind == SpeechMarkKind::End && m_unfinished > 0)
            --m_unfinished;
        deliver(mark);
    }
}

void SynthesizedSpeech::synthesizeQueued() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobsMutex);
            m_jobsChanged.wait(lock, [&] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so speak and stop need not wait for a synthesis.
        synthesize(job);
    }
}

void SynthesizedSpeech::synthesize(const Job& job) {
    const SpeechText text(job.text);
    const uint64_t start = m_buffer.written();
    bool sentenceOpen = false;
    uint32_t sentenceStart = 0;
    const auto take = [&](std::span<const int16_t> samples,
                          std::span<const EspeakSynthesizer::Event> events) {
        const uint64_t chunkEnd = m_buffer.written() + samples.size();
        for (const auto& event : events) {
            const SpeechText::Range range = text.toOriginal(event.position, event.length);
            if (event.kind == SpeechMarkKind::Sentence) {
                // A sentence's length is known only when the next one begins: starts at 0 and 42
                // give the first a length of 42. The last is closed after the synthesis, with the
                // text's end.
                if (sentenceOpen)
                    m_buffer.closeSentence(range.offset - sentenceStart, job.generation);
                sentenceOpen = true;
                sentenceStart = range.offset;
            }
            // Marks go in before the chunk's samples, so playback cannot pass them unseen. Event
            // samples count from the utterance's start, and the sum is capped at the chunk's end:
            // start 44100 plus 5000 with a chunk end of 46000 gives 46000.
            m_buffer.addMark(std::min(start + event.sample, chunkEnd),
                             {event.kind, job.id, range.offset, range.length}, job.generation);
        }
        return m_buffer.write(samples, job.generation);
    };
    if (!isBlank(job.text))
        m_synthesizer.synthesize(text.synthText(), job.voice, job.rate, take);
    if (sentenceOpen)
        m_buffer.closeSentence(text.originalLength() - sentenceStart, job.generation);
    // Added for blank text too; without it the utterance would stay counted as unfinished.
    m_buffer.addMark(m_buffer.written(), {SpeechMarkKind::End, job.id, text.originalLength(), 0},
                     job.generation);
}
