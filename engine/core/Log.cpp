/*
 * Takes a line from any thread through a level filter, a repeat counter and an spdlog logger to
 * stderr and an optional file, then hands it to the observers. The free functions all work on one
 * LogState, made on first use. The filter and verbose flags are atomics tested before the lock is
 * taken; the sinks, observers and repeat counts change only under it. Observers get the line as it
 * was logged, even where the sinks get a count line or nothing.
 */
#include "engine/core/Log.h"

#include "engine/core/LogFileSink.h"
#include "engine/core/RepeatedLines.h"

#include <atomic>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <vector>

namespace {

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    case LogLevel::Exception:
        return spdlog::level::critical;
    }
    return spdlog::level::info;
}

std::string_view levelName(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::warn:
        return "warning";
    case spdlog::level::err:
        return "error";
    case spdlog::level::critical:
        return "exception";
    default:
        return "info";
    }
}

// Prints our own level names, so that critical reads as "exception".
class LevelNameFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const std::string_view name = levelName(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    // Formatters are cloned along with their custom flags when a logger shares one among its
    // sinks. The flag holds no state, so a new one equals a copy.
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelNameFlag>();
    }
};

// Each call builds a new formatter because a sink owns its formatter alone.
std::unique_ptr<spdlog::formatter> makeFormatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag is added before the pattern is set, since setting the pattern is what looks up the
    // custom flags. A warning then reads as the time, "[warning]" and the text.
    formatter->add_flag<LevelNameFlag>('*').set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%*] %v");
    return formatter;
}

struct ObserverEntry {
    int handle;
    EngineLog::Observer observer;
    // Tells a write() already looping over its snapshot to skip this entry, which the snapshot
    // keeps alive after it has left m_observers.
    bool removed = false;
};

// Every line is written under one lock, so the single-threaded sinks never see
// two writers and lines never interleave. The lock is recursive because an
// observer may itself log.
class LogState {
public:
    LogState()
        : m_stderrSink(std::make_shared<spdlog::sinks::stderr_sink_st>())
        , m_logger("velnor", m_stderrSink) {
        // Reaches only the sinks attached now, which is stderr; openFile() gives the file sink its
        // own formatter.
        m_logger.set_formatter(makeFormatter());
        // The logger lets every level through, because passes() has already done the filtering.
        m_logger.set_level(spdlog::level::trace);
        m_logger.flush_on(spdlog::level::trace);
    }

    // Read without the lock, so a dropped line costs no locking.
    bool passes(LogLevel level) const {
        // Relies on the order of LogLevel: under ErrorsOnly, Warning (1) is dropped while Error
        // (2) and Exception (3) pass. Relaxed loads are enough, as the flags guard no other data.
        return m_verbose.load(std::memory_order_relaxed) ||
               m_filter.load(std::memory_order_relaxed) == LogFilter::All || level >= LogLevel::Error;
    }
    void setFilter(LogFilter filter) { m_filter.store(filter, std::memory_order_relaxed); }
    LogFilter filter() const { return m_filter.load(std::memory_order_relaxed); }
    void setVerbose(bool verbose) { m_verbose.store(verbose, std::memory_order_relaxed); }

    // Warnings and errors of one kind past the first few reach stderr and the
    // file only as counts; observers see every line.
    void write(LogLevel level, std::string_view message) {
        std::lock_guard lock(m_mutex);
        // Info lines are not counted: the default verdict has write set, so they go straight to
        // the sinks.
        const RepeatedLines::Verdict verdict =
            level >= LogLevel::Warning ? m_repeated.admit(message) : RepeatedLines::Verdict{};
        if (verdict.write)
            m_logger.log(toSpdlog(level), message);
        else if (verdict.instead)
            m_logger.log(toSpdlog(level), *verdict.instead);
        if (m_observers.empty()) {
            return;
        }
        // A snapshot, because an observer may add or remove observers while it runs.
        const std::vector<std::shared_ptr<ObserverEntry>> snapshot = m_observers;
        for (const auto& entry : snapshot) {
            // An observer called earlier in this loop may have removed this one. One added during
            // the loop is not in the snapshot and misses this line.
            if (!entry->removed) {
                entry->observer(level, message);
            }
        }
    }

    bool openFile(const std::filesystem::path& file, size_t limit) {
        std::lock_guard lock(m_mutex);
        // Takes the recursive lock a second time. The old file is closed before the new one is
        // tried, so a failed open leaves no log file at all.
        closeFile();
        std::string problem;
        m_fileSink = LogFileSink::open(file, limit, problem);
        if (!m_fileSink) {
            // With m_fileSink null and the old sink detached, this line reaches stderr and the
            // observers only.
            write(LogLevel::Error, fmt::format("Cannot open the log file {}: {}", file.string(), problem));
            return false;
        }
        m_fileSink->set_formatter(makeFormatter());
        m_logger.sinks().push_back(m_fileSink);
        return true;
    }

    void closeFile() {
        std::lock_guard lock(m_mutex);
        if (!m_fileSink) {
            return;
        }
        // The logger's list and m_fileSink both own the sink; its descriptor is closed once both
        // have let go.
        std::erase(m_logger.sinks(), m_fileSink);
        m_fileSink.reset();
    }

    int addObserver(EngineLog::Observer observer) {
        std::lock_guard lock(m_mutex);
        const int handle = m_nextHandle++;
        m_observers.push_back(std::make_shared<ObserverEntry>(ObserverEntry{handle, std::move(observer)}));
        return handle;
    }

    // Waits for a line being handed out on another thread, so once this returns
    // the observer is never called again.
    void removeObserver(int handle) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_observers, [handle](const std::shared_ptr<ObserverEntry>& entry) {
            if (entry->handle != handle) {
                return false;
            }
            // Erasing alone would not stop a write() further up this thread's stack, whose
            // snapshot still holds the entry. An unknown handle matches nothing and changes
            // nothing.
            entry->removed = true;
            return true;
        });
    }

    void setStderrSuppressed(bool suppressed) {
        std::lock_guard lock(m_mutex);
        // Only this sink's level changes, so the logger still feeds the file and the observers.
        m_stderrSink->set_level(suppressed ? spdlog::level::off : spdlog::level::trace);
    }

private:
    std::atomic<LogFilter> m_filter{LogFilter::All};
    std::atomic<bool> m_verbose{false};
    std::recursive_mutex m_mutex;
    std::shared_ptr<spdlog::sinks::stderr_sink_st> m_stderrSink;
    std::shared_ptr<LogFileSink> m_fileSink;
    // Declared after m_stderrSink, because the constructor builds the logger from that sink and
    // members are initialised in declaration order.
    spdlog::logger m_logger;
    std::vector<std::shared_ptr<ObserverEntry>> m_observers;
    int m_nextHandle = 1;
    RepeatedLines m_repeated;
};

// Never destroyed, so that lines logged from static destructors still have a log.
LogState& state() {
    static LogState& s_state = *new LogState;
    return s_state;
}

} // namespace

namespace Debug {
void Log(std::string_view message) {
    EngineLog::write(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    EngineLog::write(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    EngineLog::write(LogLevel::Error, message);
}
void LogException(std::string_view message) {
    EngineLog::write(LogLevel::Exception, message);
}
} // namespace Debug

namespace EngineLog {

// The filter comes first, so a dropped line takes no lock, adds to no repeat count and reaches no
// observer.
void write(LogLevel level, std::string_view message) {
    LogState& log = state();
    if (log.passes(level)) {
        log.write(level, message);
    }
}

bool passes(LogLevel level) {
    return state().passes(level);
}

void setFilter(LogFilter filter) {
    state().setFilter(filter);
}
LogFilter filter() {
    return state().filter();
}
void setVerbose(bool verbose) {
    state().setVerbose(verbose);
}

bool openFile(const std::filesystem::path& file, size_t limit) {
    return state().openFile(file, limit);
}
void closeFile() {
    state().closeFile();
}

int addObserver(Observer observer) {
    return state().addObserver(std::move(observer));
}
void removeObserver(int handle) {
    state().removeObserver(handle);
}
void setStderrSuppressed(bool suppressed) {
    state().setStderrSuppressed(suppressed);
}

} // namespace EngineLog
