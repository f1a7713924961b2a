/*
 * Checks how a chapter is split into paragraphs to be spoken: trimmed lines with blank ones left
 * out, each with its start in the chapter, beginning at a given index. Indexes count UTF-16 units
 * although the text is UTF-8.
 */
#include "screens/ChapterParagraphs.h"

#include <gtest/gtest.h>

namespace {

using Paragraphs = std::vector<std::pair<int32_t, std::string>>;

// Turns the result into pairs, which can be compared and printed whole.
Paragraphs of(std::string_view text, int32_t from) {
    Paragraphs out;
    for (const SpokenParagraph& paragraph : chapterParagraphs(text, from))
        out.emplace_back(paragraph.start, paragraph.text);
    return out;
}

TEST(ChapterParagraphs, LinesThatAreNotBlankFromAnIndexOnInUtf16Units) {
    // "é" is two bytes and one unit; the emoji four bytes and two units.
    const std::string text = "First line.\n\n  Caf\u00E9 \U0001F600 here.  \r\n\n\t\nLast";
    // "First line." takes 0 to 10, two line breaks and two spaces follow, so "Café" starts at 15
    // and the emoji at 20. "Last" starts at 35 and the text ends at 39.
    const struct {
        int32_t from;
        Paragraphs expected;
    } cases[] = {
        {0, {{0, "First line."}, {15, "Caf\u00E9 \U0001F600 here."}, {35, "Last"}}},
        {6, {{6, "line."}, {15, "Caf\u00E9 \U0001F600 here."}, {35, "Last"}}},
        {20, {{20, "\U0001F600 here."}, {35, "Last"}}},
        // Inside the emoji: its start, never half of it.
        {21, {{20, "\U0001F600 here."}, {35, "Last"}}},
        {11, {{15, "Caf\u00E9 \U0001F600 here."}, {35, "Last"}}},
        {38, {{38, "t"}}},
        {39, {}},
        {-5, {{0, "First line."}, {15, "Caf\u00E9 \U0001F600 here."}, {35, "Last"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(of(text, c.from), c.expected) << c.from;
    EXPECT_TRUE(of("", 0).empty());
    EXPECT_TRUE(of(" \n\n\t", 0).empty());
}

} // namespace
