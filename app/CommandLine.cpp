/*
 * Turns the argument list into Options, and prints the help from the same table that drives the
 * parsing. parseCommandLine looks each argument up in optionSpecs and lets the entry's apply
 * function check the value and write it into the Options; the first error ends the parsing. An
 * option added to the table is therefore both understood and listed by usageText. The small
 * parsers at the top accept a value only when the whole text fits, so trailing characters are an
 * error.
 */
#include "app/CommandLine.h"

#include "engine/core/FloatChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace {

// "sheet", "buy", "cancel", "fail:CODE" (CODE a whole number) or "error".
std::optional<StoreMode> parseStoreMode(std::string_view text) {
    using Answer = StoreMode::Answer;
    if (text == "sheet")
        return StoreMode{Answer::Sheet, {}};
    if (text == "buy")
        return StoreMode{Answer::Buy, {}};
    if (text == "cancel")
        return StoreMode{Answer::Cancel, {}};
    if (text == "error")
        return StoreMode{Answer::Error, {}};
    constexpr std::string_view fail = "fail:";
    if (!text.starts_with(fail))
        return std::nullopt;
    const std::string_view code = text.substr(fail.size());
    // The sign is set aside only for the check: "fail:-1005" is tested as "1005" but stored as
    // "-1005". At most nine digits keeps the code within a 32-bit integer, and "fail:", "fail:-"
    // and "fail:+5" are refused.
    const std::string_view digits = code.starts_with('-') ? code.substr(1) : code;
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return StoreMode{Answer::Fail, std::string(code)};
}

// One row of the option table. The name includes its leading dashes, and valueName both marks the
// option as taking a value and is the placeholder shown in the help. For a flag, apply is called
// with an empty string.
struct OptionSpec {
    const char* name;
    const char* valueName; // null for a flag
    const char* help;
    // Applies the value; returns an error message when it is malformed.
    std::function<std::optional<std::string>(Options&, const std::string&)> apply;
};

// A run longer than this is a mistyped number, not a session anyone waits for.
constexpr double maxSeconds = 30 * 24 * 3600;

std::optional<double> parseSeconds(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = floatFromChars(text.data(), end, value);
    // The number must use up the whole text, so "5s" is refused. NaN would pass both range
    // comparisons, since each is false for it; isfinite is what turns it away.
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0.0 || value > maxSeconds)
        return std::nullopt;
    return value;
}

// "WxH" with whole, positive numbers of pixels.
bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x: "540x960" gives "540" and "960", while "540x960x2" fails because
    // "960x2" is not a number to its end. The outputs may already be changed when the result is
    // false, so use them only on success.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const auto number = [](std::string_view digits, int& out) {
        // Empty text and a number too large for an int both come back as an error code, so neither
        // reaches the range check as a value.
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return ec == std::errc() && ptr == digits.data() + digits.size() && out > 0 && out <= 16384;
    };
    const std::string_view all = text;
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// Built on the first call and kept for the rest of the run, so pointers to its entries stay valid.
// The order here is the order of the help.
const std::vector<OptionSpec>& optionSpecs() {
    static const std::vector<OptionSpec> specs = {
        {"--help", nullptr, "show this help and exit",
         [](Options& o, const std::string&) {
             o.help = true;
             return std::optional<std::string>{};
         }},
        {"--version", nullptr, "show the version and exit",
         [](Options& o, const std::string&) {
             o.version = true;
             return std::optional<std::string>{};
         }},
        {"--headless", nullptr, "run without a window, stepping game time as fast as possible",
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::optional<std::string>{};
         }},
        {"--data-dir", "DIR", "folder for preferences, the log and host state (default: XDG data folder)",
         [](Options& o, const std::string& v) {
             o.dataDir = v;
             return std::optional<std::string>{};
         }},
        {"--assets", "DIR",
         "resource folder to load assets from, before the program's own (default: share/velnor/assets "
         "beside the program's bin/ folder, or the source tree's)",
         [](Options& o, const std::string& v) {
             o.assetsDir = v;
             return std::optional<std::string>{};
         }},
        {"--seconds", "S", "run S seconds of game time, then quit",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             o.seconds = parseSeconds(v);
             // Tests whether there is a value, not whether it is zero: "--seconds 0" is accepted.
             if (!o.seconds)
                 return "--seconds needs a non-negative number of seconds, at most 2592000 (30 days), got "
                        "\"" +
                        v + "\"";
             return std::nullopt;
         }},
        {"--window", "WxH",
         "size of the window, or of the headless picture, in pixels (default: 540x960, or the window's "
         "size when it last closed)",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             if (!parseSize(v, o.windowWidth, o.windowHeight))
                 return "--window needs a size such as 540x960, got \"" + v + "\"";
             // Set even when the size equals the default, which the numbers alone could not show.
             o.windowGiven = true;
             return std::nullopt;
         }},
        {"--input", "FILE", "play the scripted input of FILE (see README.md, \"Running\")",
         [](Options& o, const std::string& v) {
             o.inputScript = v;
             return std::optional<std::string>{};
         }},
        {"--screenshot", "FILE", "write the last frame to FILE (a PNG picture) at exit",
         [](Options& o, const std::string& v) {
             o.screenshot = v;
             return std::optional<std::string>{};
         }},
        {"--realtime", nullptr, "pace a headless run to the wall clock",
         [](Options& o, const std::string&) {
             o.realtime = true;
             return std::optional<std::string>{};
         }},
        {"--scene", "NAME", "start in scene NAME instead of the app's start scene",
         [](Options& o, const std::string& v) {
             o.scene = v;
             return std::optional<std::string>{};
         }},
        {"--host-device-delay", "SECONDS|never",
         "delay the desktop host's answer to the device request, or withhold it (default: the next tick)",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // Has to be handled before parseSeconds, whose empty result means a malformed number;
             // here the empty delay is the wanted setting, and the empty return value says there
             // was no error.
             if (v == "never") {
                 o.hostDeviceDelay = std::nullopt;
                 return std::nullopt;
             }
             o.hostDeviceDelay = parseSeconds(v);
             if (!o.hostDeviceDelay)
                 return "--host-device-delay needs a non-negative number of seconds (at most 30 days) or "
                        "never, got \"" +
                        v + "\"";
             return std::nullopt;
         }},
        {"--store", "sheet|buy|cancel|fail:CODE|error",
         "how the sandbox store answers purchases: its purchase sheet, or at once (default: sheet)",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             const std::optional<StoreMode> mode = parseStoreMode(v);
             if (!mode)
                 return "--store needs sheet, buy, cancel, fail:CODE or error, got \"" + v + "\"";
             o.store = *mode;
             return std::nullopt;
         }},
        {"--ntp-server", "HOST", "ask this NTP server for the network time instead of the build's",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // An empty value can arrive as "--ntp-server=" or as an empty argument of its own.
             if (v.empty())
                 return "--ntp-server needs a host name";
             o.ntpServer = v;
             return std::nullopt;
         }},
        {"--test-clock", "UNIX_SECONDS",
         "testing aid: the device clock starts at this instant and follows game time",
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             int64_t start = 0;
             auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), start);
             // Up to the last second of the year 9999.
             if (ec != std::errc() || ptr != v.data() + v.size() || start < 0 || start > 253'402'300'799)
                 return "--test-clock needs a time in Unix seconds from 0 to 253402300799, got \"" + v + "\"";
             o.testClockStart = start;
             return std::nullopt;
         }},
        {"--log-saves", nullptr,
         "a testing aid: the save's log lines show the save itself (otherwise its size only)",
         [](Options& o, const std::string&) {
             o.logSaves = true;
             return std::optional<std::string>{};
         }},
        {"--verbose", nullptr, "keep every log line, even where the build filters the log to errors",
         [](Options& o, const std::string&) {
             o.verbose = true;
             return std::optional<std::string>{};
         }},
    };
    return specs;
}

} // namespace

// Expects the arguments without the program's name, since the first element is already looked up
// as an option. A repeated option overwrites the earlier value, so "--seconds 5 --seconds 9" runs
// for 9. When error is set, the options hold only what was applied before it.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first equals sign separates, so "--data-dir=/tmp/a=b" gives the value
        // "/tmp/a=b". The value is taken before name is cut down, as both come from the same
        // string.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const OptionSpec* spec = nullptr;
        for (const auto& candidate : optionSpecs())
            if (name == candidate.name)
                spec = &candidate;
        if (!spec) {
            parsed.error = "unknown option \"" + arguments[i] + "\"";
            return parsed;
        }
        std::string value;
        if (spec->valueName) {
            // Tests presence, so "--scene=" counts as an empty value and does not take the next
            // argument.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // Steps past the argument it uses, whatever that looks like: in "--scene
                // --headless" the scene is named "--headless" and the run is not headless.
                value = arguments[++i];
            } else {
                parsed.error = name + " needs a value " + spec->valueName;
                return parsed;
            }
        } else if (inlineValue) {
            parsed.error = name + " takes no value";
            return parsed;
        }
        if (auto error = spec->apply(parsed.options, value)) {
            parsed.error = *error;
            return parsed;
        }
    }
    // Done after the loop, so the default is looked up only when needed; an empty "--data-dir="
    // ends up here too.
    if (parsed.options.dataDir.empty())
        parsed.options.dataDir = defaultDataDir();
    return parsed;
}

std::string usageText() {
    // Descriptions start in one column, wrapped to fit a terminal; an option too long for the
    // space before that column has its description on the next line.
    constexpr size_t column = 24;
    constexpr size_t width = 100;
    std::string text = "Usage: velnor [options]\n\nOptions:\n";
    for (const auto& spec : optionSpecs()) {
        std::string line =
            std::string("  ") + spec.name + (spec.valueName ? std::string(" ") + spec.valueName : "");
        // Keeps at least two blanks before the description: "  --help" is 8 characters and is
        // padded to 24, while "  --test-clock UNIX_SECONDS" is 27 and gets a line of its own.
        if (line.size() + 2 > column) {
            text += line + "\n";
            line.clear();
        }
        line.resize(column, ' ');
        std::string_view help = spec.help;
        while (!help.empty()) {
            size_t cut = help.size();
            if (line.size() + help.size() > width) {
                // Searches back from position 100 - 24 = 76; a blank exactly there gives a full
                // line of 100. If there is no blank that early, the rest goes out on one long
                // line.
                cut = help.rfind(' ', width - line.size());
                if (cut == std::string_view::npos)
                    cut = help.size();
            }
            text += line + std::string(help.substr(0, cut)) + "\n";
            // Also drops the blank at the break. On the last piece cut equals the remaining size,
            // and the minimum keeps the prefix within the text, leaving it empty to end the loop.
            help.remove_prefix(std::min(help.size(), cut + 1));
            line.assign(column, ' ');
        }
    }
    return text;
}

std::string versionText() {
    // Adjacent literals are joined at compile time, so VELNOR_VERSION must be defined as a quoted
    // string.
    return "velnor " VELNOR_VERSION "\n";
}

std::filesystem::path defaultDataDir() {
    // A variable set to an empty string is treated like an unset one, which keeps the folder from
    // becoming a bare relative path. With neither variable usable, the data goes under the working
    // directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "velnor";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/velnor";
    return std::filesystem::current_path() / "velnor-data";
}
