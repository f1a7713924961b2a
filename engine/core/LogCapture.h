#pragma once

#include "engine/core/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Records every log line that passes the filter while it is alive, and keeps
// them off stderr, so a test can assert the error lines it expects without
// printing them. Lines logged on any thread are recorded.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    // True when a line of this level contains the fragment.
    bool contains(LogLevel level, std::string_view fragment) const;
    int count(LogLevel level) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    int m_observer;
};
