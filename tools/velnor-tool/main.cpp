/*
 * Picks a subcommand by the first argument and returns its exit status; help and the version are
 * answered before any lookup.
 */
#include "engine/core/Log.h"
#include "tools/velnor-tool/Subcommand.h"

#include <cstdio>
#include <string>

namespace {

std::string usageText() {
    std::string text = "Usage: velnor-tool SUBCOMMAND ARGUMENTS... | --help | --version\n\n";
    for (const Subcommand* subcommand : subcommands())
        text += usageOf(*subcommand);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const Arguments arguments(argv + 1, argv + argc);
    // Help that was asked for goes to stdout with status 0; a bare call gets the same text on
    // stderr with status 2.
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "help") {
        std::fputs(usageText().c_str(), arguments.empty() ? stderr : stdout);
        return arguments.empty() ? 2 : 0;
    }
    if (arguments[0] == "--version") {
        std::puts("velnor-tool " VELNOR_VERSION);
        return 0;
    }
    // Only problems reach stderr; the app's ordinary log lines are not the tool's output.
    EngineLog::setFilter(LogFilter::ErrorsOnly);
    // The name itself is dropped: for "stats show", run receives just "show".
    for (const Subcommand* subcommand : subcommands())
        if (subcommand->name == arguments[0])
            return subcommand->run(Arguments(arguments.begin() + 1, arguments.end()));
    std::fprintf(stderr, "velnor-tool: unknown subcommand \"%s\"\n\n%s", arguments[0].c_str(),
                 usageText().c_str());
    return 2;
}
