/*
 * Separates the data folder option from a subcommand's other arguments, opens the preference store
 * in that folder, and reads standard input. Failures in the arguments are handed back for the
 * caller to report with its usage, while failures to open the store are printed here and give no
 * value.
 */
#include "tools/velnor-tool/DataFolder.h"

#include <cstdio>
#include <iostream>
#include <iterator>

namespace {

// The name app/main.cpp gives the store in the data folder.
constexpr const char* preferencesFileName = "preferences.json";

constexpr std::string_view dataDirOption = "--data-dir";

} // namespace

// For "get --data-dir D KEY" the result is the folder D and the rest "get", "KEY". After an error
// the other fields are only partly filled, so callers must test error first.
DataFolderArguments takeDataFolder(const Arguments& arguments) {
    DataFolderArguments taken;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> folder;
        if (argument == dataDirOption) {
            if (i + 1 == arguments.size()) {
                taken.error = "--data-dir needs a folder";
                return taken;
            }
            // Steps over the folder so the loop does not see it again. Whatever follows the option
            // is taken, even if it starts with a dash.
            folder = arguments[++i];
        } else if (argument.starts_with(std::string(dataDirOption) + "=")) {
            folder = argument.substr(dataDirOption.size() + 1);
        } else {
            taken.rest.push_back(argument);
            continue;
        }
        // A folder already taken decides the message, so a second option that is also empty is
        // reported as given twice.
        if (taken.dataDir || folder->empty()) {
            taken.error = taken.dataDir ? "--data-dir is given twice" : "--data-dir needs a folder";
            return taken;
        }
        taken.dataDir = *folder;
    }
    return taken;
}

namespace {

// Turns a result into a value or a printed message, so both ways of opening report alike.
std::optional<Preferences> opened(DeviceResult<Preferences> opened) {
    if (!opened.ok()) {
        std::fprintf(stderr, "velnor-tool: %s\n", opened.error().message.c_str());
        return std::nullopt;
    }
    return std::move(opened.value());
}

} // namespace

std::optional<Preferences> openAppPreferences(const std::filesystem::path& dataDir) {
    return opened(Preferences::open(dataDir / preferencesFileName));
}

std::optional<Preferences> inspectAppPreferences(const std::filesystem::path& dataDir) {
    return opened(Preferences::inspect(dataDir / preferencesFileName));
}

std::string readStandardInput() {
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    // The two-character ending is tested first, since it also ends with '\n' and would otherwise
    // leave '\r' behind. Only one line end goes: "abc\n\n" becomes "abc\n".
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n')) {
        text.pop_back();
    }
    return text;
}
