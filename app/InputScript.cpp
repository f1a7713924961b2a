/*
 * Turns the text of an input script into a list of commands, line by line. Each line is cut from
 * the front into a time, a command name and the rest, and a table entry found by the name decides
 * how the rest is read. The argument readers return the problem as text, or nothing on success.
 * The first problem empties the list, so a caller gets the whole script or an error, but no part
 * of a script.
 */
#include "app/InputScript.h"

#include "engine/core/FloatChars.h"
#include "engine/ui/KeyInput.h"

#include <charconv>
#include <cmath>
#include <span>

namespace {

struct CommandSpec {
    const char* name;
    ScriptCommand::Kind kind;
    // What follows the command, for the error line; empty when nothing does.
    const char* arguments;
};

// Names match whole and in lower case as written here. A new kind needs a row here to be reachable
// from a script, and a case in readArguments, without which its arguments would go unread and
// unchecked.
constexpr CommandSpec kCommands[] = {
    {"tap", ScriptCommand::Kind::Tap, "X Y"},
    {"press", ScriptCommand::Kind::Press, "X Y"},
    {"move", ScriptCommand::Kind::Move, "X Y"},
    {"release", ScriptCommand::Kind::Release, "X Y"},
    {"drag", ScriptCommand::Kind::Drag, "X1 Y1 X2 Y2 SECONDS"},
    {"wheel", ScriptCommand::Kind::Wheel, "X Y DY"},
    {"pause", ScriptCommand::Kind::Pause, ""},
    {"resume", ScriptCommand::Kind::Resume, ""},
    {"send", ScriptCommand::Kind::Send, "NODE METHOD TEXT"},
    {"shot", ScriptCommand::Kind::Shot, "FILE.png"},
    {"quit", ScriptCommand::Kind::Quit, ""},
    {"tapnode", ScriptCommand::Kind::TapNode, "PATH"},
    {"pressnode", ScriptCommand::Kind::PressNode, "PATH"},
    {"releasenode", ScriptCommand::Kind::ReleaseNode, "PATH"},
    {"dragnode", ScriptCommand::Kind::DragNode, "PATH DX DY SECONDS"},
    {"tree", ScriptCommand::Kind::Tree, "FILE.json"},
    {"key", ScriptCommand::Kind::Key, "NAME"},
    {"memory", ScriptCommand::Kind::Memory, "FILE"},
};

// The carriage return counts as a blank so that files with CRLF line ends parse; the newline is
// left out because lines are split at it beforehand.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits off the next word and the blanks after it.
std::string_view nextWord(std::string_view& rest) {
    size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end]))
        ++end;
    const std::string_view word = rest.substr(0, end);
    // Eating the blanks here leaves `rest` empty or at the start of a word: "1.5  tap 10 20" gives
    // "1.5" and leaves "tap 10 20". At the end of the line the word comes back empty, which
    // callers take as a missing argument.
    while (end < rest.size() && isSpace(rest[end]))
        ++end;
    rest.remove_prefix(end);
    return word;
}

// Splits off the last word and the blanks before it.
std::string_view lastWord(std::string_view& rest) {
    size_t start = rest.size();
    while (start > 0 && !isSpace(rest[start - 1]))
        --start;
    const std::string_view word = rest.substr(start);
    size_t end = start;
    while (end > 0 && isSpace(rest[end - 1]))
        --end;
    rest = rest.substr(0, end);
    return word;
}

// The whole word has to be a number, so "12px" fails. Infinity and NaN are refused because they
// would pass the callers' checks for negative values. `out` may have changed even when this
// returns false.
bool parseNumber(std::string_view word, double& out) {
    if (word.empty())
        return false;
    const auto [ptr, ec] = floatFromChars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out);
}

// Reads exactly out.size() numbers and nothing after them.
bool parseNumbers(std::string_view rest, std::span<double> out) {
    // For two numbers, "10" fails on the empty second word, and "10 20 30" fails because "30" is
    // left over.
    for (double& value : out)
        if (!parseNumber(nextWord(rest), value))
            return false;
    return rest.empty();
}

// Names joined by "/", none of them empty.
bool isNodePath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.back() != '/' &&
           path.find("//") == std::string_view::npos;
}

// A node path takes the rest of the line, so that names may hold blanks.
std::optional<std::string> readNodePath(std::string_view rest, const std::string& usage,
                                        ScriptCommand& command) {
    if (rest.empty())
        return usage;
    if (!isNodePath(rest))
        return usage + " (node names joined by \"/\")";
    command.path = rest;
    return std::nullopt;
}

// Returns the problem, or nothing when the command was filled in. `rest` must come without blanks
// at its ends. Fields set before a problem was found stay set, so the caller has to drop the
// command then.
std::optional<std::string> readArguments(const CommandSpec& spec, std::string_view rest,
                                         ScriptCommand& command) {
    // Gives "tap needs X Y" or "pause takes no arguments"; in the second form the appended
    // arguments are empty.
    const std::string usage =
        std::string(spec.name) + (*spec.arguments ? " needs " : " takes no arguments") + spec.arguments;
    // Five is what a drag takes, the longest list. The zeros matter for commands without
    // coordinates, which still copy the first two entries at the end.
    double numbers[5] = {};
    switch (spec.kind) {
    case ScriptCommand::Kind::Tap:
    case ScriptCommand::Kind::Press:
    case ScriptCommand::Kind::Move:
    case ScriptCommand::Kind::Release:
        if (!parseNumbers(rest, std::span(numbers, 2)))
            return usage;
        break;
    case ScriptCommand::Kind::Drag:
        // The sign is tested only after all five were read. "100 200 100 800 0.5" drags from (100,
        // 200) to (100, 800) in half a second.
        if (!parseNumbers(rest, std::span(numbers, 5)) || numbers[4] < 0)
            return usage + " (SECONDS not negative)";
        command.x2 = float(numbers[2]);
        command.y2 = float(numbers[3]);
        command.seconds = numbers[4];
        break;
    case ScriptCommand::Kind::Wheel:
        if (!parseNumbers(rest, std::span(numbers, 3)))
            return usage;
        command.wheelSteps = float(numbers[2]);
        break;
    case ScriptCommand::Kind::Pause:
    case ScriptCommand::Kind::Resume:
    case ScriptCommand::Kind::Quit:
        if (!rest.empty())
            return usage;
        break;
    case ScriptCommand::Kind::Send:
        command.node = nextWord(rest);
        command.method = nextWord(rest);
        if (command.node.empty() || command.method.empty())
            return usage;
        // The text may be empty and keeps its inner blanks, so only the node and the method are
        // limited to one word.
        command.text = rest;
        break;
    case ScriptCommand::Kind::Shot:
    case ScriptCommand::Kind::Tree:
    case ScriptCommand::Kind::Memory:
        if (rest.empty())
            return usage;
        command.text = rest;
        break;
    case ScriptCommand::Kind::TapNode:
    case ScriptCommand::Kind::PressNode:
    case ScriptCommand::Kind::ReleaseNode:
        return readNodePath(rest, usage, command);
    case ScriptCommand::Kind::Key:
        if (const auto press = KeyInput::parse(rest)) {
            command.key = *press;
            return std::nullopt;
        }
        return usage +
               " (Escape, Back, PageDown, PageUp, Space, Up, Down, Home, End, L, A, Plus or Minus, each "
               "may follow \"Shift+\")";
    case ScriptCommand::Kind::DragNode: {
        // The path may hold blanks, so the numbers are taken off the end, last one first.
        // "List/Row 2 0 -300 0.5" yields 0.5 seconds, dy -300, dx 0 and the path "List/Row 2".
        // With no path before the numbers, `rest` ends up empty and readNodePath answers with the
        // usage.
        const std::string_view secondsWord = lastWord(rest);
        const std::string_view dyWord = lastWord(rest);
        const std::string_view dxWord = lastWord(rest);
        if (!parseNumber(dxWord, numbers[0]) || !parseNumber(dyWord, numbers[1]) ||
            !parseNumber(secondsWord, command.seconds) || command.seconds < 0)
            return usage + " (SECONDS not negative)";
        command.x2 = float(numbers[0]);
        command.y2 = float(numbers[1]);
        return readNodePath(rest, usage, command);
    }
    }
    command.x1 = float(numbers[0]);
    command.y1 = float(numbers[1]);
    return std::nullopt;
}

} // namespace

ParsedScript parseInputScript(std::string_view text, std::string_view source) {
    // Editors on some systems start UTF-8 files with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    ParsedScript parsed;
    double lastTime = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank lines and comments are counted too, so that error messages give the line an editor
        // shows.
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline takes all the remaining text, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        while (!line.empty() && isSpace(line.front()))
            line.remove_prefix(1);
        // Without this, a trailing blank or carriage return would become part of a file name, node
        // path or sent text.
        while (!line.empty() && isSpace(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        const auto fail = [&](const std::string& problem) {
            parsed.error = std::string(source) + ":" + std::to_string(lineNumber) + ": " + problem;
            parsed.commands.clear();
            return parsed;
        };
        ScriptCommand command;
        command.line = lineNumber;
        const std::string_view timeWord = nextWord(line);
        if (!parseNumber(timeWord, command.time) || command.time < 0)
            return fail("a line starts with the time in seconds, got \"" + std::string(timeWord) + "\"");
        // Equal times are allowed and keep their file order. ScriptPlayer relies on times that
        // never fall, as it looks only at the next command.
        if (command.time < lastTime)
            return fail("the time " + std::string(timeWord) + " goes back before an earlier line");
        lastTime = command.time;
        const std::string_view name = nextWord(line);
        const CommandSpec* spec = nullptr;
        for (const auto& candidate : kCommands)
            if (name == candidate.name)
                spec = &candidate;
        if (!spec)
            return fail("unknown command \"" + std::string(name) + "\"");
        command.kind = spec->kind;
        if (auto problem = readArguments(*spec, line, command))
            return fail(*problem);
        parsed.commands.push_back(std::move(command));
    }
    return parsed;
}
