#pragma once

#include "engine/core/EventBus.h"

#include <functional>
#include <mutex>
#include <vector>

// Listens to one event of the global bus while it lives, keeps the argument
// arrays it saw and runs `probe` inside each call, when one is set.
class EventRecorder {
public:
    explicit EventRecorder(EventId id, std::function<void(const Args&)> probe = {})
        : m_id(id)
        , m_probe(std::move(probe)) {
        EventBus::instance().add(m_id, this, &EventRecorder::onEvent);
    }
    ~EventRecorder() { EventBus::instance().remove(m_id, this, &EventRecorder::onEvent); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    std::vector<Args> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    size_t count() const { return calls().size(); }

private:
    void onEvent(int, const Args& args) {
        if (m_probe) {
            m_probe(args);
        }
        std::lock_guard lock(m_mutex);
        m_calls.push_back(args);
    }

    EventId m_id;
    std::function<void(const Args&)> m_probe;
    mutable std::mutex m_mutex;
    std::vector<Args> m_calls;
};
