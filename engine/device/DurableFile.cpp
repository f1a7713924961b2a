/*
 * Reads, replaces, copies and sets aside whole files through POSIX calls, reporting failures as
 * values with a readable message. Descriptors are held by a small owning class, so early returns
 * still close them, and the messages are built from errno right after the failing call.
 * Replacement and setting aside both end by flushing the containing folder, and that flush is also
 * where the durability callback runs. Overwriting in place and hard-link copying do not flush a
 * folder, so they do not reach the callback.
 */
#include "engine/device/DurableFile.h"

#include "engine/device/Clock.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Owns one descriptor and closes it on destruction; -1 means it holds none. Copying is deleted
// because two owners would close the same number twice.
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
    int release() { return std::exchange(m_fd, -1); }
    // Closing is part of writing: some file systems report write errors only here.
    bool close() {
        // The member is cleared before the call, so the destructor does not close the number again
        // even when this close fails. By then the system may have given the same number to another
        // open file.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads errno, so call it straight after the failing system call, before anything else can
// overwrite the value.
DeviceError failure(std::string_view action, const std::filesystem::path& path) {
    return DeviceError{
        fmt::format("Cannot {} {}: {}", action, path.string(), std::generic_category().message(errno))};
}

// One write may take only part of the bytes: if 4 of 10 are accepted, the view shrinks to the
// other 6 and the loop goes on. A call interrupted by a signal is repeated. On false, errno still
// holds the cause for the caller's message.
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

// A bare name such as "save.json" has an empty parent path, which cannot be opened, so the current
// folder stands in for it.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// A function-local static is built on first use, so the callback can be set even while other
// globals are still being initialised.
std::function<void()>& onDurable() {
    static std::function<void()> callback;
    return callback;
}

} // namespace

namespace DurableFile {

DeviceResult<std::optional<std::string>> read(const std::filesystem::path& file, size_t limit) {
    // Without O_NONBLOCK opening a FIFO waits for a writer that never comes.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            // No value means the file is missing; an empty file gives a value holding an empty
            // string.
            return std::optional<std::string>();
        }
        return failure("open", file);
    }
    // The type is checked on the open descriptor, not the path, so the file examined is the one
    // read below.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return failure("examine", file);
    }
    if (!S_ISREG(status.st_mode)) {
        return DeviceError{fmt::format("Cannot read {}: it is {}, not a regular file", file.string(),
                                       describeType(status.st_mode))};
    }
    const auto tooLarge = [&] {
        return DeviceError{fmt::format("Cannot read {}: it is larger than {} bytes", file.string(), limit)};
    };
    // Refuses a large file before any memory is reserved for it. A file of exactly the limit
    // passes.
    if (static_cast<uint64_t>(status.st_size) > limit) {
        return tooLarge();
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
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
        // The file may grow while it is read.
        if (bytes.size() + static_cast<size_t>(count) > limit) {
            return tooLarge();
        }
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

DeviceStatus replace(const std::filesystem::path& file, std::string_view bytes) {
    // The temporary file sits in the target's folder because a rename cannot cross file systems.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // A stale temporary file, or anything planted under its name, goes first:
    // the exclusive create below then refuses whatever appears there meanwhile.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        return failure("remove the stale", temporary);
    }
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return failure("create", temporary);
    }
    // The message is built before the unlink, which could change errno.
    const auto abandon = [&](std::string_view action) {
        DeviceError error = failure(action, temporary);
        // Frees the space a partial write holds; the target is untouched.
        ::unlink(temporary.c_str());
        return error;
    };
    if (!writeAll(fd.get(), bytes)) {
        return abandon("write");
    }
    // The contents must reach the device before the rename; otherwise a crash could leave the new
    // name pointing at incomplete data.
    if (::fsync(fd.get()) != 0) {
        return abandon("flush");
    }
    if (!fd.close()) {
        return abandon("close");
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        return abandon("rename");
    }
    // An error from here comes after the rename, so the target already holds the new bytes
    // although the caller sees a failure.
    return syncFolder(folderOf(file));
}

DeviceResult<int> openForWriting(const std::filesystem::path& file, int flags, unsigned mode) {
    const auto notRegular = [&](unsigned type) {
        return DeviceError{
            fmt::format("Cannot write {}: it is {}, not a regular file", file.string(), describeType(type))};
    };
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | flags, mode));
    struct stat status {};
    if (!fd.valid()) {
        // A FIFO without a reader refuses a non-blocking writer with ENXIO.
        if (errno == ENXIO && ::stat(file.c_str(), &status) == 0) {
            return notRegular(status.st_mode);
        }
        return failure("write", file);
    }
    if (::fstat(fd.get(), &status) != 0) {
        return failure("examine", file);
    }
    if (!S_ISREG(status.st_mode)) {
        return notRegular(status.st_mode);
    }
    // Non-blocking mode was needed only for the open. Clearing just that flag keeps the others,
    // such as O_APPEND, and gives the caller ordinary blocking writes.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return failure("write", file);
    }
    // Ownership passes to the caller; without the release the destructor would close the
    // descriptor being returned.
    return fd.release();
}

DeviceStatus overwrite(const std::filesystem::path& file, std::string_view bytes, unsigned mode) {
    const DeviceResult<int> opened = openForWriting(file, 0, mode);
    if (!opened.ok()) {
        return opened.error();
    }
    FileDescriptor fd(opened.value());
    // Truncation waits until openForWriting has accepted the file, which is why O_TRUNC is not
    // passed to it. Unlike replace, a failure here can leave the file empty or partly written.
    if (::ftruncate(fd.get(), 0) != 0 || !writeAll(fd.get(), bytes) || !fd.close()) {
        return failure("write", file);
    }
    return {};
}

DeviceStatus createPrivateFolders(const std::filesystem::path& folder) {
    // Grows the path one part at a time: "/a/b" tries "/", "/a", then "/a/b".
    std::filesystem::path path;
    for (const std::filesystem::path& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) == 0) {
            // The umask can only narrow the mode; this brings back what it took from the owner.
            if (::chmod(path.c_str(), 0700) != 0) {
                return failure("protect the folder", path);
            }
        } else if (errno != EEXIST) {
            return failure("create the folder", path);
        }
    }
    return {};
}

DeviceStatus linkCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
    std::filesystem::path temporary = copy;
    temporary += ".tmp";
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        return failure("remove the stale", temporary);
    }
    // link refuses an existing name, so the new link is made under a temporary name and then
    // renamed over the old copy.
    if (::link(file.c_str(), temporary.c_str()) != 0) {
        return failure("link a copy of", file);
    }
    if (::rename(temporary.c_str(), copy.c_str()) != 0) {
        DeviceError error = failure("rename", temporary);
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

// The mask drops the permission bits, so mode 0100644 compares as S_IFREG.
std::string_view describeType(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "a file of an unknown type";
    }
}

DeviceStatus syncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return failure("open the folder", folder);
    }
    if (::fsync(fd.get()) != 0) {
        return failure("flush the folder", folder);
    }
    // Runs only after a successful flush, and before the caller gets its result. The test is
    // needed because calling an empty std::function throws.
    if (onDurable()) {
        onDurable()();
    }
    return {};
}

MovedAside moveAside(const std::filesystem::path& file) {
    std::filesystem::path base = file;
    base += fmt::format(".damaged-{}", Clock::nowUnixMillis() / 1000);
    std::filesystem::path aside = base;
    std::error_code error;
    // Two moves within one second would get the same name, so the later ones end in "-2", "-3" and
    // so on. If the existence check itself fails, it returns false and ends the loop, and the
    // rename then reports its own error.
    for (int number = 2; std::filesystem::exists(aside, error); ++number) {
        aside = base;
        aside += fmt::format("-{}", number);
    }
    std::filesystem::rename(file, aside, error);
    if (error) {
        return {std::nullopt,
                fmt::format("could not move it aside ({}), so the next change replaces it", error.message())};
    }
    const DeviceStatus synced = syncFolder(aside.parent_path());
    if (!synced.ok()) {
        // The move itself succeeded, so the new name is still returned; only the text mentions the
        // failed flush.
        return {aside, fmt::format("moved it to {} ({})", aside.string(), synced.error().message)};
    }
    return {aside, fmt::format("moved it to {}", aside.string())};
}

void setOnDurable(std::function<void()> callback) {
    onDurable() = std::move(callback);
}

} // namespace DurableFile
