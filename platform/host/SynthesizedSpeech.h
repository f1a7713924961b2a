#pragma once

#include "platform/SpeechEngine.h"
#include "platform/host/SpeechBuffer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class Engine;
class EspeakSynthesizer;
class SdlAudioOutput;

// The desktop's speech engine: a thread synthesizes the queued utterances one
// at a time (a paragraph each, as the reader hands them over), ahead of
// playback, into a buffer of at most `aheadSeconds` of audio. With a sound
// output the audio is played through SDL and marks are delivered as it is
// heard; silent, the same audio is spent by the engine's unscaled game time,
// so a headless run listens as fast as it steps. Silent playback waits for the
// synthesis when it falls behind, so where a run is in the text depends on
// game time only.
class SynthesizedSpeech : public SpeechEngine {
public:
    enum class Output {
        SoundDevice, // falls back to silent, saying so once, when there is none
        Silent,
    };
    static constexpr double aheadSeconds = 20.0;

    // Null, with an error line, when the synthesizer cannot be opened.
    static std::unique_ptr<SynthesizedSpeech> create(Engine& engine, Output output);
    ~SynthesizedSpeech() override;
    SynthesizedSpeech(const SynthesizedSpeech&) = delete;
    SynthesizedSpeech& operator=(const SynthesizedSpeech&) = delete;

    std::vector<SpeechVoice> voices() const override;
    std::string defaultVoice() const override;
    uint32_t speak(const SpeechUtterance& utterance) override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool paused() const override { return m_paused; }
    bool speaking() const override { return m_unfinished > 0; }
    bool audible() const override;

    int sampleRate() const;
    // Seconds of audio made but not yet played.
    double secondsAhead() const;

private:
    struct Job {
        uint32_t id;
        std::string text;
        std::string voice;
        float rate;
        uint64_t generation;
    };

    SynthesizedSpeech(Engine& engine, EspeakSynthesizer& synthesizer, Output output);
    void synthesizeQueued();
    void synthesize(const Job& job);
    void tick();
    void spendSilently(double seconds);
    void deliverDue();
    void openOutput();
    void updateOutput();

    Engine& m_engine;
    EspeakSynthesizer& m_synthesizer;
    SpeechBuffer m_buffer;
    Output m_output;
    bool m_outputTried = false;
    std::unique_ptr<SdlAudioOutput> m_sound;

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsChanged;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    std::thread m_worker;

    // Main thread.
    int m_system = 0;
    uint32_t m_nextId = 1;
    size_t m_unfinished = 0;
    bool m_paused = false;
    double m_owedSamples = 0.0;
    std::string m_missingVoice;
    std::vector<SpeechMark> m_due;
};
