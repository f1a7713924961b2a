/*
 * Builds the table of subcommands and formats their usage. The list in Subcommands.def is included
 * twice under different macro meanings, first to declare each object and then to take its address,
 * so a new entry there reaches both places.
 */
#include "tools/velnor-tool/Subcommand.h"

#include <cstdio>
#include <string>

#define VELNOR_SUBCOMMAND(name) extern const Subcommand name##Subcommand;
#include "tools/velnor-tool/Subcommands.def"
#undef VELNOR_SUBCOMMAND

namespace {

#define VELNOR_SUBCOMMAND(name) &name##Subcommand,
const Subcommand* const s_subcommands[] = {
#include "tools/velnor-tool/Subcommands.def"
};
#undef VELNOR_SUBCOMMAND

} // namespace

std::span<const Subcommand* const> subcommands() {
    // The table has static storage, so the span stays valid for the whole run.
    return s_subcommands;
}

std::string usageOf(const Subcommand& subcommand) {
    std::string text;
    std::string_view usage = subcommand.usage;
    while (!usage.empty()) {
        const size_t end = usage.find('\n');
        text += "  velnor-tool " + std::string(usage.substr(0, end)) + "\n";
        // The last form has no newline. Without this test npos + 1 would wrap to 0, the same text
        // would be taken again and the loop would never end.
        usage = end == std::string_view::npos ? std::string_view{} : usage.substr(end + 1);
    }
    return text;
}

int usageError(const Subcommand& subcommand, std::string_view message) {
    // The message is a view and need not end with a zero byte, so its length is passed along.
    std::fprintf(stderr, "velnor-tool: %.*s\n\nUsage:\n%s", static_cast<int>(message.size()), message.data(),
                 usageOf(subcommand).c_str());
    return 2;
}
