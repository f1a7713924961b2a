#include "platform/host/SpeechText.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechText, TypographicPunctuationIsReadAsAsciiPunctuation) {
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        {"\u201CHi,\u201D she said.", "\"Hi,\" she said."},
        {"don\u2019t \u2018go\u2019", "don't 'go'"},
        {"\u00ABOui\u00BB \u201Ehallo\u201C", "\"Oui\" \"hallo\""},
        {"said\u2014then", "said, then"},
        {"a \u2013 b", "a ,  b"},
        {"1990\u20131995", "1990-1995"},
        {"two\u2010part", "two-part"},
        {"wait\u2026 now", "wait... now"},
        {"plain text", "plain text"},
        {"bad \xFF byte", "bad   byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeechText(c.text).synthText(), c.spoken) << c.text;
}

TEST(SpeechText, PositionsCountCodePointsFromOneAndMapToUtf16Offsets) {
    // U+1F600 takes two UTF-16 units; the em dash is spoken as two code points;
    // the ellipsis as three.
    const std::string text = "\U0001F600 caf\u00E9 word\u2014next\u2026 end";
    const SpeechText speech(text);
    EXPECT_EQ(speech.originalLength(), 2u + 1 + 4 + 1 + 4 + 1 + 4 + 1 + 1 + 3);
    const struct {
        int position;
        int length;
        uint32_t offset;
        uint32_t units;
    } cases[] = {
        {1, 1, 0, 2},   // the emoji: one code point, two units
        {3, 4, 3, 4},   // "café"
        {8, 4, 8, 4},   // "word"
        {14, 4, 13, 4}, // "next", after the dash's ", "
        {22, 3, 19, 3}, // "end", after the ellipsis's "..."
        {12, 1, 12, 1}, // the first code point of ", " is the whole dash
        {0, 2, 0, 3},   // positions below 1 start at the text's start
        {99, 5, 22, 0}, // past the end: an empty range at the end
        {22, 50, 19, 3},
    };
    for (const auto& c : cases) {
        const SpeechText::Range range = speech.toOriginal(c.position, c.length);
        EXPECT_EQ(range.offset, c.offset) << c.position;
        EXPECT_EQ(range.length, c.units) << c.position;
    }
}

} // namespace
