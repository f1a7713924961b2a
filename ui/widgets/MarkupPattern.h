#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// A regular expression over UTF-8 text, compiled once, in single-line mode
// (a dot also matches a line break). Offsets are bytes of the UTF-8 text. The
// patterns are matched byte by byte: every markup delimiter is ASCII, so the
// matches are those of a UTF-8 match, any bytes are accepted, and no search
// checks the rest of the text for valid UTF-8 again, which made a text of n
// links take time growing with n squared.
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
