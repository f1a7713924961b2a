#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and crash-safe whole-file replacement.
namespace DurableFile {

// The file's bytes, or no value when the file does not exist.
DeviceResult<std::optional<std::string>> read(const std::filesystem::path& file);

// Writes the bytes to a temporary file beside the target, flushes it to the
// device, renames it over the target and flushes the folder, so that a crash
// at any moment leaves either the old file or the new one in place.
DeviceStatus replace(const std::filesystem::path& file, std::string_view bytes);

// Flushes a folder's entries, making renames and removals in it durable.
DeviceStatus syncFolder(const std::filesystem::path& folder);

} // namespace DurableFile
