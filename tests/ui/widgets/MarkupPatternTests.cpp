/*
 * Feeds the same random texts to the hand-written markup scanners and to PCRE2 running the
 * patterns they stand for, and requires equal results. One helper collects the matches PCRE2
 * finds, the other those a scanner reports, both as begin and end offsets per group, so that gtest
 * can compare them directly. Each table entry ties a pattern to its scanner and to the fragments
 * its texts are built from.
 */
#include "ui/widgets/HyperlinkText.h"
#include "ui/widgets/MarkupPattern.h"
#include "ui/widgets/RichText.h"

#include <gtest/gtest.h>
#include <random>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

using Groups = std::vector<std::pair<size_t, size_t>>;

// Every match of the pattern as a backtracking search in single-line mode has them.
std::vector<Groups> searched(const char* pattern, std::string_view text) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_DOTALL, &error, &errorOffset, nullptr);
    // Sized from the compiled pattern, so there is room for the offsets of every group and a count
    // of 0 (vector too small) cannot come up.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    std::vector<Groups> matches;
    for (size_t offset = 0; offset <= text.size();) {
        const int count = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), offset, 0,
                                      data, nullptr);
        // A negative count is how PCRE2 says that nothing more matches.
        if (count <= 0)
            break;
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        Groups groups;
        // Pair 0 is the whole match. The count is one more than the highest group that took part,
        // so groups after that one are left out rather than listed as unset.
        for (int i = 0; i < count; ++i)
            groups.emplace_back(vector[2 * i], vector[2 * i + 1]);
        matches.push_back(groups);
        // Going on from the end of the match keeps matches from overlapping. A pattern must
        // therefore consume at least one character, since an empty match would be found at the
        // same offset for ever.
        offset = vector[1];
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return matches;
}

std::vector<Groups> scanned(const MarkupPattern& pattern, std::string_view text) {
    std::vector<Groups> matches;
    pattern.forEachMatch(text, [&](const MarkupPattern::Match& match) {
        Groups groups;
        for (const MarkupPattern::Span& span : match.groups)
            groups.emplace_back(span.begin, span.end);
        matches.push_back(groups);
    });
    return matches;
}

struct Shape {
    const char* name;
    const char* pattern;
    MarkupPattern scanner;
    std::vector<std::string> fragments;
};

// The scanners find what the documented patterns find, on texts made of the fragments that
// trip a hand-written matcher up: unclosed and malformed tags, tags inside targets and names,
// white space and line breaks where targets end, numbers of every shape.
TEST(MarkupPatternTest, FindsWhatItsPatternFinds) {
    const Shape shapes[] = {
        {"RichText link",
         RichText::linkPattern,
         MarkupPattern::link("<src=", "</src>"),
         {"<src=", "</src>", "<src=x>", "x", ">", " ", "\n", "\t", "\v", "<", "/", "src", "\xC2\xA0",
          "\x85"}},
        {"HyperlinkText link",
         HyperlinkText::linkPattern,
         MarkupPattern::link("<a href=", "</a>"),
         {"<a href=", "</a>", "<a", " href=", "a@b", ">", " ", "\n", "<", "/a>", "x"}},
        {"RichText picture",
         RichText::imagePattern,
         MarkupPattern::picture(),
         {"<quad name=", " size=", " width=", " />", "x", "1", "2.5", ".", "%", "40%", " ", ">", "\n",
          "<quad name=a size=1 width=1 />"}},
    };
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(31);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::uniform_int_distribution<size_t> pick(0, shape.fragments.size() - 1);
        std::uniform_int_distribution<int> length(1, 14);
        for (int trial = 0; trial < 20000; ++trial) {
            std::string text;
            for (int i = length(random); i > 0; --i)
                text += shape.fragments[pick(random)];
            // The first difference ends the whole test, later shapes included, and prints the text
            // that caused it.
            ASSERT_EQ(scanned(shape.scanner, text), searched(shape.pattern, text)) << '"' << text << '"';
        }
    }
}

} // namespace
