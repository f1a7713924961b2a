/*
 * Passes samples through a ring and marks through a queue, all under one mutex. Two counters that
 * only grow give the positions: m_written is never below m_played nor more than the ring's size
 * above it. Clearing raises the generation, which wakes waiting threads and makes the producer's
 * late calls have no effect.
 */
#include "platform/host/SpeechBuffer.h"

#include <algorithm>
#include <chrono>

// At least one slot, since the ring's size is a divisor and a producer could never find room in
// none.
SpeechBuffer::SpeechBuffer(size_t capacity)
    : m_ring(std::max<size_t>(capacity, 1)) {}

bool SpeechBuffer::write(std::span<const int16_t> samples, uint64_t generation) {
    std::unique_lock lock(m_mutex);
    while (!samples.empty()) {
        m_room.wait(lock, [&] { return m_generation != generation || m_written - m_played < m_ring.size(); });
        if (m_generation != generation)
            return false;
        const size_t count = std::min<size_t>(samples.size(), m_ring.size() - (m_written - m_played));
        // Positions wrap: with 4 slots and m_written at 6, three samples go to slots 2, 3 and 0.
        for (size_t i = 0; i < count; ++i)
            m_ring[(m_written + i) % m_ring.size()] = samples[i];
        m_written += count;
        samples = samples.subspan(count);
        m_audio.notify_all();
    }
    return m_generation == generation;
}

uint64_t SpeechBuffer::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

void SpeechBuffer::addMark(uint64_t sample, const SpeechMark& mark, uint64_t generation) {
    std::lock_guard lock(m_mutex);
    if (m_generation != generation)
        return;
    m_marks.push_back({sample, mark, mark.kind == SpeechMarkKind::Sentence});
    m_audio.notify_all();
}

void SpeechBuffer::closeSentence(uint32_t length, uint64_t generation) {
    std::lock_guard lock(m_mutex);
    if (m_generation != generation)
        return;
    // Searches from the newest mark, so the length goes to the sentence opened last.
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
        if (it->open) {
            it->mark.length = length;
            it->open = false;
            m_audio.notify_all();
            return;
        }
    }
}

size_t SpeechBuffer::read(std::span<int16_t> out) {
    return consume(out.data(), out.size());
}

size_t SpeechBuffer::skip(size_t count) {
    return consume(nullptr, count);
}

// The end of the audio that may be skipped: the first open sentence, or all that is written.
// Callers already hold m_mutex, as for markDue.
uint64_t SpeechBuffer::settled() const {
    for (const TimedMark& mark : m_marks)
        if (mark.open)
            return std::min(mark.sample, m_written);
    return m_written;
}

size_t SpeechBuffer::consume(int16_t* out, size_t count) {
    std::lock_guard lock(m_mutex);
    // Reading may run into an open sentence, which puts settled() behind m_played; the maximum
    // keeps the unsigned subtraction below from wrapping.
    const uint64_t end = out ? m_written : std::max(settled(), m_played);
    const size_t available = std::min<size_t>(count, end - m_played);
    if (out) {
        for (size_t i = 0; i < available; ++i)
            out[i] = m_ring[(m_played + i) % m_ring.size()];
    }
    m_played += available;
    if (available > 0)
        m_room.notify_all();
    return available;
}

uint64_t SpeechBuffer::played() const {
    std::lock_guard lock(m_mutex);
    return m_played;
}

bool SpeechBuffer::waitForAudio(uint64_t generation, double seconds) {
    std::unique_lock lock(m_mutex);
    return m_audio.wait_for(lock, std::chrono::duration<double>(seconds),
                            [&] { return m_generation != generation || settled() > m_played || markDue(); });
}

// Looks only at the front, so an open sentence also holds back the marks behind it.
bool SpeechBuffer::markDue() const {
    return !m_marks.empty() && m_marks.front().sample <= m_played && !m_marks.front().open;
}

void SpeechBuffer::takeDue(std::vector<SpeechMark>& out) {
    std::lock_guard lock(m_mutex);
    while (markDue()) {
        out.push_back(m_marks.front().mark);
        m_marks.pop_front();
    }
}

uint64_t SpeechBuffer::clear() {
    std::lock_guard lock(m_mutex);
    // Moves forward and does not reset to 0, so sample positions keep counting from the buffer's
    // creation.
    m_played = m_written;
    m_marks.clear();
    ++m_generation;
    m_room.notify_all();
    m_audio.notify_all();
    return m_generation;
}

uint64_t SpeechBuffer::generation() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}
