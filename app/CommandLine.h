#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool headless = false;
    bool verbose = false;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::optional<double> seconds;
};

struct ParsedCommandLine {
    Options options;
    // Set when the command line is not understood; the message names the problem.
    std::optional<std::string> error;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

// $XDG_DATA_HOME/velnor, or ~/.local/share/velnor.
std::filesystem::path defaultDataDir();
// The asset folder next to the installed program, else the one in the source tree.
std::filesystem::path defaultAssetsDir();
