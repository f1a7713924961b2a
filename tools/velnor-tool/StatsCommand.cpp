/*
 * Prints the reading statistics kept in an app data folder as indented JSON on standard output.
 */
#include "economy/ReadingStatsFile.h"
#include "tools/velnor-tool/DataFolder.h"
#include "tools/velnor-tool/Subcommand.h"

#include <cstdio>

// Declared ahead of its definition because run names it in usage errors, while the definition
// takes run's address.
extern const Subcommand statsSubcommand;

namespace {

int run(const Arguments& arguments) {
    // Taking the folder option out first lets it stand before or after "show".
    const DataFolderArguments taken = takeDataFolder(arguments);
    if (taken.error) {
        return usageError(statsSubcommand, *taken.error);
    }
    if (taken.rest.size() != 1 || taken.rest[0] != "show" || !taken.dataDir) {
        return usageError(statsSubcommand, "stats needs show and --data-dir DIR");
    }
    const DeviceResult<ReadingStats> stats =
        ReadingStatsFile::inspect(*taken.dataDir / ReadingStatsFile::fileName);
    if (!stats.ok()) {
        std::fprintf(stderr, "velnor-tool: %s\n", stats.error().message.c_str());
        return 1;
    }
    const std::string text = stats.value().toJson().dump(2);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

extern const Subcommand statsSubcommand = {
    "stats",
    "stats show --data-dir DIR",
    &run,
};
