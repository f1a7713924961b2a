#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <string>

// The log file: appended to, readable by its owner only, and never reached
// through a link planted in its place. Once it would grow past its limit it is
// renamed to "<name>.1", replacing the one before, and a new file is begun, so
// the log never holds more than about twice the limit on disk.
class LogFileSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // No sink, with the reason in `problem`, when the file cannot be opened or
    // is not a regular file.
    static std::shared_ptr<LogFileSink> open(const std::filesystem::path& file, size_t limit,
                                             std::string& problem);
    ~LogFileSink() override;

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override {}

private:
    LogFileSink(std::filesystem::path file, size_t limit, int fd, size_t size);
    void rotate();

    std::filesystem::path m_file;
    size_t m_limit;
    int m_fd;
    size_t m_size;
};
