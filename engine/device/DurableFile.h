#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and crash-safe whole-file replacement.
namespace DurableFile {

// Far above any file the app keeps, so that a device or a runaway file in
// place of one cannot exhaust memory.
inline constexpr size_t defaultReadLimit = 256 * 1024 * 1024;

// The file's bytes, or no value when the file does not exist. Fails for
// anything but a regular file (a folder, a FIFO, a device: the error says
// which) and for a file larger than the limit; opening never waits for a
// writer.
DeviceResult<std::optional<std::string>> read(const std::filesystem::path& file,
                                              size_t limit = defaultReadLimit);

// Writes the bytes to a temporary file beside the target, flushes it to the
// device, renames it over the target and flushes the folder, so that a crash
// at any moment leaves either the old file or the new one in place. The
// temporary file is created afresh, readable by the owner only, after a stale
// one is removed, so a link planted in its place is never followed.
DeviceStatus replace(const std::filesystem::path& file, std::string_view bytes);

struct MovedAside {
    // The file's new name, or none when it could not be moved.
    std::optional<std::filesystem::path> to;
    // What happened, for the caller's error line: "moved it to ..." or why it could not.
    std::string said;
};

// Moves a damaged file out of the way, to "<name>.damaged-<unix time>" (never
// over another file).
MovedAside moveAside(const std::filesystem::path& file);

// Opens the file for writing (O_WRONLY | O_CREAT | O_CLOEXEC and `flags`,
// such as O_APPEND or O_NOFOLLOW) without waiting on a FIFO, and refuses
// anything but a regular file; the caller closes the descriptor.
DeviceResult<int> openForWriting(const std::filesystem::path& file, int flags, unsigned mode);

// Writes the bytes over the file's contents, creating it readable by all
// (`mode`): for outputs a user names, such as pictures. Opening never waits on
// a FIFO, and anything but a regular file is refused before it is changed.
DeviceStatus overwrite(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644);

// Gives the file's contents a second name, `copy`, replacing an earlier copy
// in one step, so that a crash leaves either the old copy or the new one.
// Nothing is written: the copy is a hard link. The caller flushes the folder.
DeviceStatus linkCopy(const std::filesystem::path& file, const std::filesystem::path& copy);

// Creates the folder and every missing folder above it readable by the owner
// only (0700), whatever the umask; folders that exist are left as they are.
DeviceStatus createPrivateFolders(const std::filesystem::path& folder);

// What a file type is called in error lines: "a folder", "a FIFO", ...
std::string_view describeType(unsigned mode);

// Flushes a folder's entries, making renames and removals in it durable.
DeviceStatus syncFolder(const std::filesystem::path& folder);

// Called after each folder flushed, and so after each file replaced: where a
// change becomes durable. A host whose storage needs a flush of its own (the
// browser's) makes it here; none by default.
void setOnDurable(std::function<void()> callback);

} // namespace DurableFile
