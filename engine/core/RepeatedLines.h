#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Keeps a fault met in a loop from flooding the log: of the lines of one kind
// (the same text once numbers and quoted names are set aside) the first few
// are written, later ones only counted, with a count line at the 10th, 100th,
// 1000th and so on.
class RepeatedLines {
public:
    static constexpr uint64_t shownPerKind = 5;

    struct Verdict {
        bool write = true;
        // A line to write in its place.
        std::optional<std::string> instead;
    };
    Verdict admit(std::string_view line);

    // The kind of a line: digits runs become "0", quoted text "\"\"".
    static std::string kindOf(std::string_view line);

private:
    // Distinct kinds kept before counting starts afresh, so that memory stays bounded.
    static constexpr size_t kindLimit = 4096;

    std::unordered_map<std::string, uint64_t> m_counts;
};
