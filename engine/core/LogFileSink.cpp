#include "engine/core/LogFileSink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens for appending without following a link or waiting on a FIFO; only a
// regular file is kept, and it is made the owner's alone.
int openForAppending(const std::filesystem::path& file, int extraFlags, std::string& problem, size_t& size) {
    const int fd = ::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags, 0600);
    if (fd < 0) {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = "it is not a regular file";
        ::close(fd);
        return -1;
    }
    ::fchmod(fd, 0600);
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    size = static_cast<size_t>(status.st_size);
    return fd;
}

} // namespace

std::shared_ptr<LogFileSink> LogFileSink::open(const std::filesystem::path& file, size_t limit,
                                               std::string& problem) {
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    size_t size = 0;
    const int fd = openForAppending(file, 0, problem, size);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<LogFileSink>(new LogFileSink(file, limit, fd, size));
}

LogFileSink::LogFileSink(std::filesystem::path file, size_t limit, int fd, size_t size)
    : m_file(std::move(file))
    , m_limit(limit)
    , m_fd(fd)
    , m_size(size) {}

LogFileSink::~LogFileSink() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    if (m_size > 0 && m_size + line.size() > m_limit)
        rotate();
    if (m_fd < 0)
        return;
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
        m_size += static_cast<size_t>(written);
    }
}

// A failure here stops the file, never the app: the lines still reach stderr.
void LogFileSink::rotate() {
    ::close(m_fd);
    m_fd = -1;
    std::filesystem::path previous = m_file;
    previous += ".1";
    if (::rename(m_file.c_str(), previous.c_str()) != 0)
        return;
    std::string problem;
    // The name was just freed; whatever appears there meanwhile is refused.
    m_fd = openForAppending(m_file, O_EXCL, problem, m_size);
}
