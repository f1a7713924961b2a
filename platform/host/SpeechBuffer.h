#pragma once

#include "platform/SpeechEngine.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

// Audio made ahead of playback and the marks to deliver as it is heard,
// between one producing thread (the synthesis) and the threads that play it
// and deliver its marks. Samples are counted from the buffer's creation, so a
// mark is due once that many samples have been played. The buffer holds at
// most `capacity` samples: the producer waits for room, which keeps memory
// flat however long a paragraph is.
class SpeechBuffer {
public:
    explicit SpeechBuffer(size_t capacity);

    // Producer side. `write` waits for room and answers false, having written
    // nothing more, once `generation` is no longer current (after clear()).
    bool write(std::span<const int16_t> samples, uint64_t generation);
    // The absolute sample at which the next written sample will be played.
    uint64_t written() const;
    // A mark at an absolute sample. A sentence mark is held back until its
    // length is known (closeSentence), so the whole sentence can be shown.
    void addMark(uint64_t sample, const SpeechMark& mark, uint64_t generation);
    void closeSentence(uint32_t length, uint64_t generation);

    // Player side: copies up to out.size() samples and answers how many there were.
    size_t read(std::span<int16_t> out);
    // Passes over up to `count` samples without playing them, but not beyond
    // a sentence whose length is not yet known, so that marks are delivered
    // at the same sample however far the synthesis has got.
    size_t skip(size_t count);
    uint64_t played() const;
    // Waits until a sample can be skipped, a mark is due or the generation
    // changes; false after `seconds` without any of them.
    bool waitForAudio(uint64_t generation, double seconds);

    // Main thread: the marks whose audio has been played, in order.
    void takeDue(std::vector<SpeechMark>& out);

    // Drops all audio and marks, and makes a new generation current.
    uint64_t clear();
    uint64_t generation() const;

private:
    struct TimedMark {
        uint64_t sample;
        SpeechMark mark;
        bool open;
    };

    size_t consume(int16_t* out, size_t count);
    bool markDue() const;
    uint64_t settled() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::condition_variable m_audio;
    std::vector<int16_t> m_ring;
    uint64_t m_written = 0;
    uint64_t m_played = 0;
    uint64_t m_generation = 1;
    std::deque<TimedMark> m_marks;
};
