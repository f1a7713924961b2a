#pragma once

#include "platform/host/StoreMode.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;
    bool logSaves = false;
    std::filesystem::path dataDir;
    // --assets DIR; without it the program's own folders (app/AssetFolders.h).
    std::optional<std::filesystem::path> assetsDir;
    std::optional<double> seconds;
    // Seconds before the desktop host answers the device request; none: it never does.
    std::optional<double> hostDeviceDelay = 0.0;
    // How the desktop host's sandbox store answers purchases.
    StoreMode store;
    // The window's size, or the headless picture's, in pixels.
    int windowWidth = 540;
    int windowHeight = 960;
    // Whether --window was given; a window otherwise opens as it last closed.
    bool windowGiven = false;
    // Scripted input (see README.md, "Running").
    std::optional<std::filesystem::path> inputScript;
    // Where the last frame is written at exit.
    std::optional<std::filesystem::path> screenshot;
    // Headless runs paced to the wall clock instead of as fast as possible.
    bool realtime = false;
    // The scene to start in instead of the app's start scene.
    std::optional<std::string> scene;
    // The NTP server this run asks instead of the build's.
    std::optional<std::string> ntpServer;
    // A testing aid: the device clock starts at this instant (Unix seconds) and
    // moves with game time, so that a fast headless run passes midnights.
    std::optional<int64_t> testClockStart;
};

struct ParsedCommandLine {
    Options options;
    // Set when the command line is not understood; the message names the problem.
    std::optional<std::string> error;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();
// "velnor VERSION", one line.
std::string versionText();

// $XDG_DATA_HOME/velnor, or ~/.local/share/velnor.
std::filesystem::path defaultDataDir();
