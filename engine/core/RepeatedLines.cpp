/*
 * Reduces a line to its kind, counts that kind and decides from the count whether the line is
 * written, replaced or dropped. It does no locking, so callers must take turns.
 */
#include "engine/core/RepeatedLines.h"

#include <fmt/format.h>

namespace {

constexpr size_t kindLength = 160;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool powerOfTen(uint64_t n) {
    while (n >= 10 && n % 10 == 0)
        n /= 10;
    return n == 1;
}

} // namespace

RepeatedLines::Verdict RepeatedLines::admit(std::string_view line) {
    // Forgets every count at once, so a kind already silenced is shown again.
    if (m_counts.size() >= kindLimit)
        m_counts.clear();
    const uint64_t count = ++m_counts[kindOf(line)];
    if (count <= shownPerKind)
        return {};
    if (count == shownPerKind + 1)
        return {false, fmt::format("Lines like this one are counted from here, not shown: {}", line)};
    if (powerOfTen(count))
        return {false, fmt::format("{} lines like this one so far: {}", count, line)};
    return {false, std::nullopt};
}

std::string RepeatedLines::kindOf(std::string_view line) {
    std::string kind;
    kind.reserve(std::min(line.size(), kindLength));
    for (size_t i = 0; i < line.size() && kind.size() < kindLength; ++i) {
        const char c = line[i];
        if (isDigit(c)) {
            kind += '0';
            while (i + 1 < line.size() && isDigit(line[i + 1]))
                ++i;
        } else if (c == '"') {
            kind += "\"\"";
            const size_t close = line.find('"', i + 1);
            // Stops on the closing quote, which the loop then steps past; without one, the rest of
            // the line is left out.
            i = close == std::string_view::npos ? line.size() : close;
        } else {
            kind += c;
        }
    }
    return kind;
}
