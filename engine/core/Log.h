#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The engine log. Lines go to stderr and, once a file is opened, to a log file
// in the data folder. All text is UTF-8.
enum class LogLevel { Info, Warning, Error, Exception };

enum class LogFilter {
    All,
    // Only errors and exceptions pass; ordinary and warning lines are dropped.
    ErrorsOnly,
};

namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(std::string_view message);
} // namespace Debug

namespace EngineLog {
void write(LogLevel level, std::string_view message);

// Whether a line of this level would be kept: callers that build a costly
// text ask first, so that a dropped line costs no formatting.
bool passes(LogLevel level);

void setFilter(LogFilter filter);
LogFilter filter();
// A diagnostic override: with verbose on, every line is kept whatever the filter says.
void setVerbose(bool verbose);

// Opens (appending) the log file, kept below about `limit` bytes by rotation
// (see LogFileSink); returns false and logs an error when it cannot.
bool openFile(const std::filesystem::path& file, size_t limit = 8 * 1024 * 1024);
void closeFile();

// Every line that passes the filter is also handed to the observers, on the
// thread that logged it. Used by tests to assert the lines they expect.
using Observer = std::function<void(LogLevel, std::string_view)>;
int addObserver(Observer observer);
void removeObserver(int handle);
// While suppressed, lines reach the observers and the file but not stderr.
void setStderrSuppressed(bool suppressed);
} // namespace EngineLog
