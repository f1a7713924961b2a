#pragma once

#include <filesystem>
#include <optional>

// Where the window was and how large, kept in "window.json" in the data folder
// between runs. It is the desktop's own setting, apart from the app's save.
struct WindowPlacement {
    static constexpr const char* fileName = "window.json";

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // None when nothing was kept or the file holds no usable placement.
    static std::optional<WindowPlacement> load(const std::filesystem::path& dataDir);
    // Logs an error line when it cannot be written.
    void save(const std::filesystem::path& dataDir) const;

    bool operator==(const WindowPlacement&) const = default;
};
