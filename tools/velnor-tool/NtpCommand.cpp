/*
 * Asks the network time client for the time and prints it with a word for its source. The
 * arguments are read first and set the port and the server on the shared client; both must be set
 * before fetch.
 */
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "tools/velnor-tool/Subcommand.h"

#include <charconv>
#include <cstdio>

extern const Subcommand ntpSubcommand;

namespace {

std::optional<uint16_t> parsePort(const std::string& text) {
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number: "80x" stops early, 65536 does not fit the type, and 0 is
    // refused separately.
    if (error != std::errc() || end != text.data() + text.size() || port == 0) {
        return std::nullopt;
    }
    return port;
}

int run(const Arguments& arguments) {
    NetworkTime& client = NetworkTime::GetInstance();
    std::optional<std::string> host;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--port") {
            // Without a following argument there is no port, which gives the same message as a bad
            // number.
            const std::optional<uint16_t> port =
                i + 1 < arguments.size() ? parsePort(arguments[++i]) : std::nullopt;
            if (!port) {
                return usageError(ntpSubcommand, "--port needs a port number from 1 to 65535");
            }
            client.setPort(*port);
        } else if (host || arguments[i].empty() || arguments[i].starts_with('-')) {
            return usageError(ntpSubcommand, "ntp takes at most one HOST");
        } else {
            host = arguments[i];
        }
    }
    // Without a HOST this passes no value.
    client.setServerOverride(host);
    const TimeReading reading = client.fetch();
    // A fallback time also exits with 0, so a script must read the second word to tell the sources
    // apart.
    std::printf("%s %s\n", TimeUtil::format(reading.time).c_str(),
                reading.source == TimeSource::Network ? "network" : "fallback");
    return 0;
}

} // namespace

extern const Subcommand ntpSubcommand = {
    "ntp",
    "ntp [HOST] [--port PORT]",
    &run,
};
