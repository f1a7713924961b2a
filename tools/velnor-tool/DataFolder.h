#pragma once

#include "engine/device/Preferences.h"
#include "tools/velnor-tool/Subcommand.h"

#include <filesystem>
#include <optional>
#include <string>

// The app's data folder as the support subcommands name it: "--data-dir DIR"
// (or "--data-dir=DIR") anywhere among their arguments.
struct DataFolderArguments {
    std::optional<std::filesystem::path> dataDir;
    // The other arguments, in order.
    Arguments rest;
    // Set when the option is given without a folder or more than once.
    std::optional<std::string> error;
};

DataFolderArguments takeDataFolder(const Arguments& arguments);

// Opens the preference store of the app in that folder; prints why it cannot.
// A damaged store is moved aside, as the app does.
std::optional<Preferences> openAppPreferences(const std::filesystem::path& dataDir);
// Loads it for commands that only read: nothing in the folder changes, and a
// damaged store is reported instead.
std::optional<Preferences> inspectAppPreferences(const std::filesystem::path& dataDir);

// Standard input, whole, without one line end at its very end.
std::string readStandardInput();
