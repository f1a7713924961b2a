/*
 * Prints one stored preference. The data folder is split off the arguments first, and the store is
 * then opened for inspection only, so reading a value leaves the folder unchanged.
 */
#include "tools/velnor-tool/DataFolder.h"
#include "tools/velnor-tool/Subcommand.h"

#include <cstdio>

extern const Subcommand prefsSubcommand;

namespace {

int run(const Arguments& arguments) {
    const DataFolderArguments taken = takeDataFolder(arguments);
    if (taken.error) {
        return usageError(prefsSubcommand, *taken.error);
    }
    // The option is already removed, so exactly the word get and the key may remain, wherever the
    // option stood.
    if (taken.rest.size() != 2 || taken.rest[0] != "get" || !taken.dataDir) {
        return usageError(prefsSubcommand, "prefs needs get, one KEY and --data-dir DIR");
    }
    const std::optional<Preferences> preferences = inspectAppPreferences(*taken.dataDir);
    if (!preferences) {
        return 1;
    }
    const std::string& key = taken.rest[1];
    // Tested before the value is read, so a missing key is an error while a stored empty text
    // prints an empty line.
    if (!preferences->hasKey(key)) {
        std::fprintf(stderr, "velnor-tool: no preference \"%s\" is stored in %s\n", key.c_str(),
                     preferences->file().c_str());
        return 1;
    }
    const std::string value = preferences->getString(key);
    // Written by length, so a zero byte in the value does not cut it short.
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

extern const Subcommand prefsSubcommand = {
    "prefs",
    "prefs get KEY --data-dir DIR",
    &run,
};
