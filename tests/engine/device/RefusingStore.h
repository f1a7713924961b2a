#pragma once

#include <filesystem>

// Makes every write of the durable file `file` fail, or lets it write again:
// a folder planted where the file's next version is written refuses the
// write as a full or read-only storage does, also for root.
inline void refuseWrites(const std::filesystem::path& file, bool refuse) {
    std::filesystem::path planted = file;
    planted += ".tmp";
    if (refuse)
        std::filesystem::create_directories(planted / "full");
    else
        std::filesystem::remove_all(planted);
}
