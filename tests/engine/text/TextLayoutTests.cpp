/*
 * Checks how text is split into lines, measured, cut to its rectangle and aligned, all at one size
 * of the serif font. Expected widths are not written as numbers but measured by laying out sample
 * strings without wrapping, so the cases sit exactly on the boundary between fitting and not
 * fitting. Heights are built from the font's own line height in the same way. The remaining checks
 * cover the vertices and the memory that a layout keeps.
 */
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf16.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 52;

// Alignment, spacing and overflow keep their TextSettings defaults, so tests set only what they
// are about.
TextSettings serifSettings(float width, float height) {
    TextSettings settings;
    settings.font = FontLibrary::instance().font("serif");
    settings.fontSize = kSize;
    settings.width = width;
    settings.height = height;
    return settings;
}

// The width of a text laid out on one line.
float measure(const std::string& text) {
    // The empty rectangle does not matter here, because the preferred width is that of the
    // unwrapped text.
    TextSettings settings = serifSettings(0, 0);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return TextLayout(text, settings).preferredWidth();
}

std::vector<std::string> lineTexts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines()) {
        // Line offsets are not byte offsets and must be converted before substr. In the case with
        // the accented letter the second line starts at offset 9 but at byte 10, because that
        // letter takes two bytes.
        const size_t begin = utf8Offset(layout.text(), line.start);
        out.push_back(layout.text().substr(begin, utf8Offset(layout.text(), line.end) - begin));
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayoutTest, BreaksLines) {
    // Spaces at the end of a line are not counted against its width, so "one two    " fits where
    // "one two" does. In the case of the word moved down, "abc " ends the first line, the long
    // word starts afresh and is cut after "abcdef", and "gh x" fits on the third. At width 1 a
    // line still takes one character, as otherwise nothing would ever be placed.
    const struct {
        const char* name;
        std::string text;
        float width;
        Lines lines;
    } cases[] = {
        {"wraps before the word that does not fit",
         "one two three",
         measure("one two"),
         {"one two ", "three"}},
        {"a line that fits exactly stays whole",
         "one two three",
         measure("one two three"),
         {"one two three"}},
        {"trailing spaces hang", "one two    three", measure("one two"), {"one two    ", "three"}},
        {"a long word is broken", "abcdefghij", measure("abcd"), {"abcd", "efgh", "ij"}},
        {"a long word after a short one", "ab abcdefghij", measure("abcd"), {"ab ", "abcd", "efgh", "ij"}},
        {"a word moved down is broken if still too long",
         "abc abcdefgh x",
         measure("abc abc"),
         {"abc ", "abcdef", "gh x"}},
        {"explicit breaks, an empty line and a closing break",
         "one\ntwo\n\nthree\n",
         2000,
         {"one\n", "two\n", "\n", "three\n", ""}},
        {"one character per line when none fits", "abc", 1, {"a", "b", "c"}},
        {"leading spaces stay on their line", "   abcdef", measure("   abc"), {"   abc", "def"}},
        {"no break inside a character outside the BMP",
         "ab\xF0\x9F\x98\x80",
         measure("ab"),
         {"ab", "\xF0\x9F\x98\x80"}},
        {"breaks after a two-byte character fall on whole characters",
         "caf\xC3\xA9 one two",
         measure("caf\xC3\xA9 one tw"),
         {"caf\xC3\xA9 one ", "two"}},
        {"a tag takes no room",
         "one <color=#ff0000>two</color> three",
         measure("one two"),
         {"one <color=#ff0000>two</color> ", "three"}},
        {"empty text has no lines", "", 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The height is ample, so only the width decides the result.
        const TextLayout layout(c.text, serifSettings(c.width, 10000));
        EXPECT_EQ(lineTexts(layout), c.lines);
        // Lines cover the text without gaps or overlaps, since spaces and breaks belong to the
        // line they end. For empty text the loop does not run.
        for (size_t i = 1; i < layout.lines().size(); ++i)
            EXPECT_EQ(layout.lines()[i].start, layout.lines()[i - 1].end);
    }
}

TEST(TextLayoutTest, LineWidthsLeaveOutTrailingSpaces) {
    const TextLayout layout("one two   three", serifSettings(measure("one two"), 10000));
    ASSERT_EQ(layout.lines().size(), 2u);
    // The line's text includes the three spaces after "two", but its width does not.
    EXPECT_NEAR(layout.lines()[0].width, measure("one two"), 0.01f);
    EXPECT_NEAR(layout.lines()[1].width, measure("three"), 0.01f);
    // Every piece of a broken word fits its line.
    const TextLayout broken("abcdefghijklmnop", serifSettings(measure("abcde"), 10000));
    // The small allowance is for rounding in sums of floats.
    for (const TextLine& line : broken.lines())
        EXPECT_LE(line.width, measure("abcde") + 0.01f);
}

TEST(TextLayoutTest, OverflowKeepsParagraphsOnOneLine) {
    TextSettings settings = serifSettings(100, 10000);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    const TextLayout layout("a rather long first paragraph\nshort", settings);
    // The text is far wider than 100, but only the explicit break starts a new line.
    EXPECT_EQ(lineTexts(layout), (Lines{"a rather long first paragraph\n", "short"}));
    EXPECT_NEAR(layout.preferredWidth(), measure("a rather long first paragraph"), 0.01f);
}

TEST(TextLayoutTest, PreferredSizeAndVisibleCount) {
    // Five lines of 2, 2, 3, 1 and 4 characters (with their breaks).
    const std::string text = "a\nb\ncc\n\ndddd";
    TextSettings settings = serifSettings(2000, 0);
    settings.lineSpacing = 1.5f;
    const float lineHeight = FontLibrary::instance().font("serif")->atSize(kSize).lineHeight();
    ASSERT_GT(lineHeight, 60);
    // Spacing stretches the distance between line tops but adds nothing below the last line. Three
    // lines thus need two pitches and one line height, not three pitches.
    const float pitch = 1.5f * lineHeight;
    const float threeLines = 2 * pitch + lineHeight;

    // Visible characters are the sums of whole lines with their breaks: 2 + 2 + 3 = 7 for three
    // lines, 2 + 2 = 4 for two and 12 for all five. A line that fits only in part is not shown.
    const struct {
        const char* name;
        float height;
        VerticalWrapMode mode;
        int visibleLines;
        int32_t visibleCharacters;
    } cases[] = {
        {"three lines fit exactly", threeLines, VerticalWrapMode::Truncate, 3, 7},
        {"a hair less keeps two", threeLines - 0.5f, VerticalWrapMode::Truncate, 2, 4},
        {"all fit", 4 * pitch + lineHeight, VerticalWrapMode::Truncate, 5, 12},
        {"less than a line shows nothing", lineHeight - 1, VerticalWrapMode::Truncate, 0, 0},
        {"overflow shows everything", 1, VerticalWrapMode::Overflow, 5, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.height = c.height;
        settings.verticalOverflow = c.mode;
        const TextLayout layout(text, settings);
        EXPECT_EQ(layout.characterCount(), 12);
        // The preferred height is that of all five lines in each case, however many are cut off.
        EXPECT_NEAR(layout.preferredHeight(), 4 * pitch + lineHeight, 0.01f);
        EXPECT_EQ(layout.visibleLineCount(), c.visibleLines);
        EXPECT_EQ(layout.visibleCharacterCount(), c.visibleCharacters);
        // Vertices exist for visible characters only, four for each, and line breaks count as
        // characters.
        EXPECT_EQ(layout.vertices().size(), 4u * static_cast<size_t>(c.visibleCharacters));
    }
}

TEST(TextLayoutTest, PreferredHeightFollowsTheWidth) {
    const std::string text = "one two three four five six";
    const float lineHeight = FontLibrary::instance().font("serif")->atSize(kSize).lineHeight();
    const TextLayout wide(text, serifSettings(measure(text), 0));
    // At this width the six words take two lines of three, which doubles the preferred height.
    const TextLayout narrow(text, serifSettings(measure("one two three"), 0));
    EXPECT_NEAR(wide.preferredHeight(), lineHeight, 0.01f);
    EXPECT_NEAR(narrow.preferredHeight(), 2 * lineHeight, 0.01f);
    // The preferred width is the unwrapped width, whatever the rectangle.
    EXPECT_NEAR(narrow.preferredWidth(), measure(text), 0.01f);
}

TEST(TextLayoutTest, AlignmentOffsetsLines) {
    const float width = 1000;
    const float height = 500;
    const std::string text = "wide line here\nab";
    const float lineHeight = FontLibrary::instance().font("serif")->atSize(kSize).lineHeight();
    const float block = 2 * lineHeight;
    const float shortWidth = measure("ab");
    // Tops are measured from the rectangle's upper edge and grow more negative downwards. With a
    // line height of 70, for example, the block is 140 high, so its first top is -180 when centred
    // in 500 and -360 at the bottom.
    const struct {
        TextAnchor anchor;
        float secondX;
        float firstTop;
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},
        {TextAnchor::UpperRight, width - shortWidth, 0},
        {TextAnchor::MiddleCenter, (width - shortWidth) / 2, -(height - block) / 2},
        {TextAnchor::MiddleLeft, 0, -(height - block) / 2},
        {TextAnchor::LowerCenter, (width - shortWidth) / 2, -(height - block)},
        {TextAnchor::LowerRight, width - shortWidth, -(height - block)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextSettings settings = serifSettings(width, height);
        settings.alignment = c.anchor;
        const TextLayout layout(text, settings);
        ASSERT_EQ(layout.lines().size(), 2u);
        EXPECT_NEAR(layout.lines()[1].x, c.secondX, 0.01f);
        EXPECT_NEAR(layout.lines()[0].top, c.firstTop, 0.01f);
        EXPECT_NEAR(layout.lines()[1].top, c.firstTop - lineHeight, 0.01f);
        // The glyphs follow their lines: the second line's first glyph sits at its x.
        const std::vector<TextVertex> vertices = layout.vertices();
        // The first line has 14 characters and a break, so character 15 is the "a" that opens the
        // second, and its vertices start at 4 * 15. The tolerance leaves room for the gap between
        // the pen position and the glyph's edge.
        EXPECT_NEAR(vertices[4 * 15].x, c.secondX, 6.0f);
        EXPECT_LT(vertices[4 * 15].y, layout.lines()[1].top);
    }
}

// Two of the four lines fit into two and a half. Aligned to the bottom, the second line must end
// on the lower edge; counting the hidden lines too would place the visible ones two lines higher.
TEST(TextLayoutTest, TruncatedTextIsAlignedByItsVisibleLines) {
    const float lineHeight = FontLibrary::instance().font("serif")->atSize(kSize).lineHeight();
    TextSettings settings = serifSettings(1000, 2.5f * lineHeight);
    settings.alignment = TextAnchor::LowerLeft;
    const TextLayout layout("a\nb\nc\nd", settings);
    EXPECT_EQ(layout.visibleLineCount(), 2);
    EXPECT_NEAR(layout.lines()[1].top - lineHeight, -settings.height, 0.01f);
}

TEST(TextLayoutTest, KeepsLittleDataPerCharacter) {
    std::string text;
    // The sentence is plain ASCII, so bytes equal characters, and the length keeps fixed costs
    // from weighing on the average.
    while (text.size() < 5000)
        text += "She turned the page and read on, slowly, as the rain kept falling. ";
    TextLayout layout(text, serifSettings(1000, 1e6f));
    EXPECT_LE(static_cast<double>(layout.memoryBytes()) / static_cast<double>(text.size()), 12.0);
    // Measured first at no width (a line per character), then at its own.
    layout.layout(text, serifSettings(0, 1e6f));
    // Reusing the layout must not leave it holding the room that thousands of one-character lines
    // needed, so the same limit applies again.
    layout.layout(text, serifSettings(1000, 1e6f));
    EXPECT_LE(static_cast<double>(layout.memoryBytes()) / static_cast<double>(text.size()), 12.0);
}

} // namespace
