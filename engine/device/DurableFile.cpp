#include "engine/device/DurableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <system_error>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing is part of writing: some file systems report write errors only here.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

DeviceError failure(std::string_view action, const std::filesystem::path& path) {
    return DeviceError{
        fmt::format("Cannot {} {}: {}", action, path.string(), std::generic_category().message(errno))};
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

} // namespace

namespace DurableFile {

DeviceResult<std::optional<std::string>> read(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return failure("open", file);
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count == 0) {
            return std::optional<std::string>(std::move(bytes));
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure("read", file);
        }
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

DeviceStatus replace(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return failure("create", temporary);
    }
    const auto abandon = [&](std::string_view action) {
        DeviceError error = failure(action, temporary);
        // Frees the space a partial write holds; the target is untouched.
        ::unlink(temporary.c_str());
        return error;
    };
    if (!writeAll(fd.get(), bytes)) {
        return abandon("write");
    }
    if (::fsync(fd.get()) != 0) {
        return abandon("flush");
    }
    if (!fd.close()) {
        return abandon("close");
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return abandon("rename");
    }
    return syncFolder(folderOf(file));
}

DeviceStatus syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return failure("open the folder", folder);
    }
    if (::fsync(fd.get()) != 0) {
        return failure("flush the folder", folder);
    }
    return {};
}

} // namespace DurableFile
