#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A paragraph of a chapter as the voice reads it: one line of the text that is
// not blank, with where it starts in the chapter's text in UTF-16 units.
struct SpokenParagraph {
    int32_t start = 0;
    std::string text;
};

// The chapter's paragraphs from UTF-16 index `from` on: the one that holds
// `from` starts there (at a character boundary), blank lines are left out.
std::vector<SpokenParagraph> chapterParagraphs(std::string_view text, int32_t from = 0);
