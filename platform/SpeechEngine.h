#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A voice the speech engine can speak with. `id` is what an utterance names.
struct SpeechVoice {
    std::string id;
    std::string name;
    std::string language;
};

// One piece of text to speak, typically a paragraph.
struct SpeechUtterance {
    std::string text; // UTF-8
    // The voice's id; empty for the engine's default voice.
    std::string voice;
    // A multiple of the voice's normal rate, kept within [minRate, maxRate].
    float rate = 1.0f;
};

enum class SpeechMarkKind {
    Word,     // a word starts being spoken
    Sentence, // a sentence starts being spoken
    End,      // the utterance has been spoken to its end
};

// A position reached in an utterance, in UTF-16 units of its text: the range
// of the word or sentence now being spoken; an End mark has the text's length
// as its offset and no length.
struct SpeechMark {
    SpeechMarkKind kind = SpeechMarkKind::Word;
    uint32_t utterance = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The host's speech engine. Utterances are spoken one after the other in the
// order given, without a pause between them beyond the voice's own, so a
// caller hands the next paragraph over before the current one ends. Marks
// reach the handler on the main thread, in order, as the audio is heard; the
// handler may call back into the engine. A phone build puts the platform's
// own speech engine behind this; the desktop synthesizes in process
// (platform/host/SynthesizedSpeech.h).
class SpeechEngine {
public:
    static constexpr float minRate = 0.5f;
    static constexpr float maxRate = 3.0f;

    using MarkHandler = std::function<void(const SpeechMark&)>;

    virtual ~SpeechEngine() = default;

    virtual std::vector<SpeechVoice> voices() const = 0;
    virtual std::string defaultVoice() const = 0;

    // Queues the utterance behind those not yet spoken and returns its id,
    // never 0. A voice the engine does not have is logged as an error and the
    // default voice speaks instead.
    virtual uint32_t speak(const SpeechUtterance& utterance) = 0;
    // Pausing holds the audio where it is; resuming goes on from there.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops every queued utterance; no mark of them arrives after this.
    virtual void stop() = 0;
    virtual bool paused() const = 0;
    // Whether an utterance is queued or being spoken.
    virtual bool speaking() const = 0;
    // False when the audio is spent without being heard (no sound output).
    virtual bool audible() const = 0;

    void setMarkHandler(MarkHandler handler) { m_markHandler = std::move(handler); }

    // The engine the app speaks with, or null when there is none. Its owner
    // sets it and clears it before the engine goes away.
    static SpeechEngine* instance();
    static void setCurrent(SpeechEngine* engine);

protected:
    // A copy is called, so the handler may replace itself.
    void deliver(const SpeechMark& mark) const {
        if (MarkHandler handler = m_markHandler)
            handler(mark);
    }

private:
    MarkHandler m_markHandler;
};
