#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// A regular expression over UTF-8 text, compiled once, in single-line mode
// (a dot also matches a line break). Offsets are bytes of the UTF-8 text.
class MarkupPattern {
public:
    struct Span {
        size_t begin = 0;
        size_t end = 0;
        std::string_view in(std::string_view text) const { return text.substr(begin, end - begin); }
    };
    struct Match {
        // Group 0 is the whole match.
        std::vector<Span> groups;
    };

    explicit MarkupPattern(const char* pattern);
    ~MarkupPattern();
    MarkupPattern(const MarkupPattern&) = delete;
    MarkupPattern& operator=(const MarkupPattern&) = delete;

    // Calls `visit` for each match, in text order, without overlaps.
    void forEachMatch(std::string_view text, const std::function<void(const Match&)>& visit) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};
