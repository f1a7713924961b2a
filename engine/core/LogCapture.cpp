#include "engine/core/LogCapture.h"

#include <algorithm>

namespace {
// Captures may nest or overlap; stderr comes back when the last one ends. The
// count and the switch change together under one lock, so a capture ending on
// one thread cannot undo one starting on another.
std::mutex s_liveMutex;
int s_liveCaptures = 0;
} // namespace

LogCapture::LogCapture()
    : m_observer(EngineLog::addObserver([this](LogLevel level, std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({level, std::string(text)});
    })) {
    std::lock_guard lock(s_liveMutex);
    if (s_liveCaptures++ == 0) {
        EngineLog::setStderrSuppressed(true);
    }
}

LogCapture::~LogCapture() {
    EngineLog::removeObserver(m_observer);
    std::lock_guard lock(s_liveMutex);
    if (--s_liveCaptures == 0) {
        EngineLog::setStderrSuppressed(false);
    }
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [level](const Line& line) { return line.level == level; }));
}

void LogCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}
