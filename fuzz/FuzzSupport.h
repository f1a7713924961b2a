#pragma once

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

// What every fuzz target shares: quiet logging (error lines are the expected
// answer to most inputs, and printing them would slow the run down tenfold)
// and a private scratch folder for targets that read files.
namespace FuzzSupport {

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void quietLog() {
    static const bool quiet = [] {
        EngineLog::setStderrSuppressed(true);
        return true;
    }();
    (void)quiet;
}

// A folder of this process's own, on a memory file system when there is one,
// so that durable writes cost little.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::filesystem::path made = base / ("velnor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made, error);
        return made;
    }();
    return folder;
}

// Empties the scratch folder.
inline void clearScratch() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

// Writes the bytes as they are, without the durable store's care.
void writePlain(const std::filesystem::path& file, std::string_view bytes);

} // namespace FuzzSupport
