/*
 * Checks the short preview made from a chapter's text: at most 200 UTF-16 units and at most half
 * the text, ended at a word where possible, with an ellipsis added.
 */
#include "engine/text/Utf16.h"
#include "screens/ChapterPreview.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The three UTF-8 bytes of one character; the length limit is checked without it.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Exactly `length` bytes of repeated prose, so the end may fall inside a word.
std::string words(size_t length) {
    std::string text;
    while (text.size() < length)
        text += "The great lens began to turn, slowly. ";
    text.resize(length);
    return text;
}

TEST(ChapterPreviewTest, EndsWithAWholeWordAndAnEllipsisWithinTwoHundredCharactersAndHalfTheText) {
    const std::string clef = "\xF0\x9D\x84\x9E"; // two UTF-16 units
    // Of 60 characters, half is 30, which ends after "turn, "; dropping the comma and space keeps
    // 28. With the clef the text has six units, and a cut at three would split it, so "ab" is
    // kept.
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"a long chapter", words(1000), words(1000).substr(0, 199)},
        {"half of a short chapter", words(60), "The great lens began to turn"},
        {"punctuation before the cut is dropped", "One, two; three. Fourfivesixseveneightnine",
         "One, two; three"},
        {"a word longer than the preview is cut", std::string(1000, 'a'), std::string(200, 'a')},
        {"never inside a character", "ab" + clef + "cd", "ab"},
        {"a dash is a place to break", "well-knownwordsgoonandonandon", "well"},
        {"a single character shows nothing", "a", ""},
        {"an empty text shows nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string preview = ChapterPreview::of(c.text);
        // When nothing is kept there is no ellipsis either.
        EXPECT_EQ(preview, c.kept.empty() ? "" : c.kept + std::string(kEllipsis));
        EXPECT_LE(utf16Length(c.kept), std::min(200, utf16Length(c.text) / 2));
    }
}

} // namespace
