#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Finds the markup the text components rewrite: links and inline pictures.
// Each shape matches exactly what its pattern in RichText and HyperlinkText
// says (in single-line mode, a dot also matching a line break), but in time
// linear in the text for any input: a backtracking search tried again at
// each opening of an unclosed or malformed tag scans the rest of the text
// each time. Offsets are bytes; every delimiter is ASCII, so any bytes are
// accepted and the matches are those of a UTF-8 match.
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

    // "<open>TARGET>TEXT<close>", as "<src=([^>\n\s]+)>(.*?)(</src>)" with
    // `open` "<src=" and `close` "</src>": groups TARGET, TEXT and the close.
    static MarkupPattern link(std::string_view open, std::string_view close);
    // "<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) />": groups
    // the name, the size and the width.
    static MarkupPattern picture();

    // Calls `visit` for each match, in text order, without overlaps.
    void forEachMatch(std::string_view text, const std::function<void(const Match&)>& visit) const;

private:
    MarkupPattern(std::string open, std::string close);

    void forEachLink(std::string_view text, const std::function<void(const Match&)>& visit) const;
    void forEachPicture(std::string_view text, const std::function<void(const Match&)>& visit) const;

    // Empty for a picture.
    std::string m_open;
    std::string m_close;
};
