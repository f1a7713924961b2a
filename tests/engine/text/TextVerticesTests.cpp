/*
 * Checks the vertices TextLayout makes from a string, taken four at a time as quads. There is one
 * quad for each UTF-16 unit of the source text, tag characters included, so a position in the
 * source also finds its quad. Tests lay text out with settings(), read quads through quadOf() and
 * compare widths with plainWidth(), which measures the same text with rich text off. The last two
 * tests cover the UTF-16 index helpers and text cut off by the box height.
 */
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf16.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Percentages in quad tags are taken of this size: 50% gives 26.
constexpr int kSize = 52;
const TextColor kBase{0.1f, 0.2f, 0.3f, 1};
const TextColor kRed{1, 0, 0, 1};
const TextColor kGreen{0, 1, 0, 1};

TextSettings settings(RichTextMode rich = RichTextMode::On) {
    TextSettings s;
    s.font = FontLibrary::instance().font("serif");
    s.fontSize = kSize;
    s.width = 2000;
    s.height = 1000;
    s.richText = rich;
    s.color = kBase;
    return s;
}

struct Quad {
    TextVertex upperLeft, upperRight, lowerRight, lowerLeft;

    // Measures the top edge alone; the first test checks that the bottom edge lines up with it.
    float width() const { return upperRight.x - upperLeft.x; }
    // Upper minus lower, because y grows upward in the layout.
    float height() const { return upperLeft.y - lowerLeft.y; }
    bool empty() const { return width() == 0 && height() == 0; }
};

// The index counts UTF-16 units of the source, so index 17 reads vertices 68 to 71. There is no
// range check: the caller keeps the index below a quarter of the vertex count.
Quad quadOf(const std::vector<TextVertex>& vertices, size_t index) {
    return {vertices[4 * index], vertices[4 * index + 1], vertices[4 * index + 2], vertices[4 * index + 3]};
}

// With rich text off, the characters of a tag are measured like letters. This gives the width to
// expect wherever a malformed tag must appear as text.
float plainWidth(const std::string& text) {
    TextSettings s = settings(RichTextMode::Off);
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    return TextLayout(text, s).preferredWidth();
}

TEST(TextVerticesTest, FourVerticesPerCharacterInOrderWithTags) {
    const std::string text = "Ab<color=#ff0000>cd</color> e";
    const TextLayout layout(text, settings());
    ASSERT_EQ(layout.characterCount(), 29);
    const std::vector<TextVertex> vertices = layout.vertices();
    ASSERT_EQ(vertices.size(), 4u * 29u);

    // Starts below zero so that a first quad at x = 0 passes the order check.
    float previousLeft = -1;
    for (size_t i = 0; i < 29; ++i) {
        SCOPED_TRACE(i);
        const Quad q = quadOf(vertices, i);
        // The opening tag fills indices 2 to 16 and the closing tag 19 to 26. The space at 27 has
        // an empty quad too.
        const bool tag = (i >= 2 && i < 17) || (i >= 19 && i < 27);
        if (tag || text[i] == ' ') {
            EXPECT_TRUE(q.empty());
        } else {
            // Upper-left, upper-right, lower-right, lower-left.
            EXPECT_GT(q.width(), 0);
            EXPECT_GT(q.height(), 0);
            EXPECT_EQ(q.upperLeft.y, q.upperRight.y);
            EXPECT_EQ(q.lowerRight.x, q.upperRight.x);
            EXPECT_EQ(q.lowerLeft.x, q.upperLeft.x);
            EXPECT_EQ(q.lowerLeft.y, q.lowerRight.y);
        }
        // Empty quads take part in this check, so a tag's quads must sit at the pen and not at
        // some default position such as the origin.
        EXPECT_GE(q.upperLeft.x, previousLeft);
        previousLeft = q.upperLeft.x;
    }
    // The tags take no room: the glyphs sit where they would in the plain text.
    const std::vector<TextVertex> plain = TextLayout("Abcd e", settings()).vertices();
    // Index 17 is the c, which is index 2 once the 15 characters of the opening tag are gone.
    // Likewise e moves from 28 to 5, as both tags hold 23 characters.
    EXPECT_FLOAT_EQ(quadOf(vertices, 17).upperLeft.x, quadOf(plain, 2).upperLeft.x);
    EXPECT_FLOAT_EQ(quadOf(vertices, 28).upperLeft.x, quadOf(plain, 5).upperLeft.x);
}

TEST(TextVerticesTest, GlyphsStandOnTheirBaselines) {
    const TextLayout layout("H\ng", settings());
    // The newline has a quad as well, so H is index 0 and g is index 2.
    const std::vector<TextVertex> vertices = layout.vertices();
    const float firstBaseline = layout.baseline(layout.lines()[0]);
    const float secondBaseline = layout.baseline(layout.lines()[1]);
    EXPECT_NEAR(quadOf(vertices, 0).lowerLeft.y, firstBaseline, 0.5f);
    // Even the top of the first line's glyph lies below zero, since y falls from the top of the
    // box.
    EXPECT_LT(quadOf(vertices, 0).upperLeft.y, 0);
    // A descender reaches below its baseline.
    EXPECT_LT(quadOf(vertices, 2).lowerLeft.y, secondBaseline - 5);
    // The second line must lie at least one line height lower; 0.01 allows for float rounding.
    EXPECT_LT(secondBaseline, firstBaseline - layout.lineHeight() + 0.01f);
}

TEST(TextVerticesTest, ColourTags) {
    const struct {
        const char* name;
        std::string text;
        RichTextMode rich;
        // The colour of each letter of the text, in order.
        std::vector<TextColor> letters;
        bool tagsShownAsText;
    } cases[] = {
        {"nested, innermost wins",
         "<color=#ff0000>r<color=#00ff00>g</color>r</color>b",
         RichTextMode::On,
         {kRed, kGreen, kRed, kBase},
         false},
        {"alpha digits", "<color=#ff000080>h</color>", RichTextMode::On, {{1, 0, 0, 128.0f / 255.0f}}, false},
        {"unclosed is text", "<color=#ff0000>u", RichTextMode::On, {}, true},
        {"stray close is text", "s</color>", RichTextMode::On, {}, true},
        {"malformed colour is text", "<color=#ff00>m</color>", RichTextMode::On, {}, true},
        {"an unclosed outer tag leaves the inner pair",
         "<color=#ff0000>a<color=#00ff00>g</color>",
         RichTextMode::On,
         {},
         false},
        {"rich text off", "<color=#ff0000>x</color>", RichTextMode::Off, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout(c.text, settings(c.rich));
        const std::vector<PlacedGlyph> glyphs = layout.glyphs();
        // The same width as with rich text off shows that no character was taken as a tag, and
        // each glyph must keep the base colour.
        if (c.tagsShownAsText) {
            EXPECT_NEAR(layout.preferredWidth(), plainWidth(c.text), 0.01f);
            for (const PlacedGlyph& glyph : glyphs)
                EXPECT_EQ(glyph.color, kBase);
            continue;
        }
        // The case with an unclosed outer tag lists no letters, since part of its markup is drawn
        // too. UnclosedOuterTagShowsAsTextAroundTheInnerPair checks its colours.
        if (c.letters.empty())
            continue;
        ASSERT_EQ(glyphs.size(), c.letters.size());
        for (size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].color, c.letters[i]) << "letter " << i;
            // A glyph's index is its place in the source, not among the glyphs: the h after the
            // 17-character alpha tag is glyph 0 but has quad 17.
            const Quad q = quadOf(layout.vertices(), static_cast<size_t>(glyphs[i].index));
            EXPECT_EQ(q.lowerLeft.color, c.letters[i]);
        }
    }
}

TEST(TextVerticesTest, UnclosedOuterTagShowsAsTextAroundTheInnerPair) {
    const std::string text = "<color=#ff0000>a<color=#00ff00>g</color>";
    const TextLayout layout(text, settings());
    EXPECT_NEAR(layout.preferredWidth(), plainWidth("<color=#ff0000>ag"), 0.01f);
    const std::vector<PlacedGlyph> glyphs = layout.glyphs();
    // The 15 characters of the outer tag, then a and g. The inner tags add no glyph, which puts a
    // at 15 and g at 16.
    ASSERT_EQ(glyphs.size(), 17u);
    EXPECT_EQ(glyphs[15].color, kBase);
    EXPECT_EQ(glyphs[16].color, kGreen);
}

TEST(TextVerticesTest, QuadTagReservesOneGlyphBox) {
    const std::string text = "ab<quad name=star size=40 width=0.5 />cd";
    // The index of the c, just past the tag.
    const size_t tagEnd = text.find("/>") + 2;
    const TextLayout layout(text, settings());
    const std::vector<TextVertex> vertices = layout.vertices();
    ASSERT_EQ(vertices.size(), 4 * text.size());

    const std::vector<TextVertex> plain = TextLayout("abcd", settings()).vertices();
    // The pen after b: where b starts plus its advance at the same font size.
    const float pen =
        layout.glyphs()[1].x + FontLibrary::instance().font("serif")->atSize(kSize).advance('b');
    const float baseline = layout.baseline(layout.lines()[0]);
    // The tag's first character carries the whole box; the rest of the tag gets empty quads.
    const Quad box = quadOf(vertices, 2);
    EXPECT_FLOAT_EQ(box.lowerLeft.x, pen);
    EXPECT_FLOAT_EQ(box.lowerLeft.y, baseline);
    // The width attribute is a factor of the size: 0.5 * 40 = 20.
    EXPECT_FLOAT_EQ(box.width(), 20);
    EXPECT_FLOAT_EQ(box.height(), 40);
    for (size_t i = 3; i < tagEnd; ++i)
        EXPECT_TRUE(quadOf(vertices, i).empty()) << i;
    // What follows moves on by the box's width, without kerning across it.
    EXPECT_FLOAT_EQ(layout.glyphs()[2].x, pen + 20);
    EXPECT_GT(quadOf(vertices, tagEnd).upperLeft.x, quadOf(plain, 2).upperLeft.x);
    // The tolerance leaves room for kerning between b and c, which the box keeps apart.
    EXPECT_NEAR(layout.preferredWidth(), plainWidth("abcd") + 20, 0.5f);

    // A size of 50% is 26 of 52, a missing width counts as 1, and 200% of size 10 is 20. The
    // attributes may come in a different order.
    const struct {
        const char* tag;
        float width;
        float height;
    } sizes[] = {
        {"<quad name=a size=50% width=1 />", 26, 26},
        {"<quad size=30 name=b />", 30, 30},
        {"<quad name=c size=10 width=200% />", 20, 10},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.tag);
        const Quad q = quadOf(TextLayout(s.tag, settings()).vertices(), 0);
        EXPECT_FLOAT_EQ(q.width(), s.width);
        EXPECT_FLOAT_EQ(q.height(), s.height);
    }
    // No size, a size that is not a number, and no closing slash: each is laid out as ordinary
    // text.
    for (const char* malformed : {"<quad name=a />", "<quad name=a size=x />", "<quad size=10>"}) {
        SCOPED_TRACE(malformed);
        EXPECT_NEAR(TextLayout(malformed, settings()).preferredWidth(), plainWidth(malformed), 0.01f);
    }
}

TEST(TextVerticesTest, CharacterOutsideTheBmpTakesTwoUnits) {
    // U+1F600 is two UTF-16 units; its first unit gets the glyph's quad, the
    // second an empty quad at the pen after the glyph.
    const std::string text = "a\xF0\x9F\x98\x80"
                             "b";
    const TextLayout layout(text, settings());
    EXPECT_EQ(layout.characterCount(), 4);
    const std::vector<TextVertex> vertices = layout.vertices();
    ASSERT_EQ(vertices.size(), 16u);
    const Quad glyph = quadOf(vertices, 1);
    const Quad second = quadOf(vertices, 2);
    EXPECT_TRUE(second.empty());
    EXPECT_GE(second.upperLeft.x, glyph.upperRight.x);
    EXPECT_LE(second.upperLeft.x, quadOf(vertices, 3).upperLeft.x);
    // Glyphs come one per code point, unlike quads, but their indices still count units, which
    // puts b at 3.
    const std::vector<PlacedGlyph> glyphs = layout.glyphs();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].codepoint, U'\U0001F600');
    EXPECT_EQ(glyphs[2].index, 3);
}

TEST(TextVerticesTest, CutsNeverSplitACharacter) {
    // The literal is split because b is a hex digit and would be read as part of the \x80 escape.
    const std::string text = "a\xF0\x9F\x98\x80"
                             "b\xC3\xA9";
    // Index 2 falls between the two units of the emoji and snaps back to 1. Indices past either
    // end are clamped to 0 or 5.
    const struct {
        int32_t index;
        int32_t snapped;
        std::string prefix;
    } cases[] = {
        {0, 0, ""},   {1, 1, "a"},  {2, 1, "a"}, {3, 3, "a\xF0\x9F\x98\x80"},
        {5, 5, text}, {9, 5, text}, {-1, 0, ""},
    };
    EXPECT_EQ(utf16Length(text), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(snapToCharBoundary(text, c.index), c.snapped);
        EXPECT_EQ(utf16Prefix(text, c.index), c.prefix);
    }
    // Every malformed byte counts as one character of its own.
    EXPECT_EQ(utf16Length("a\xFF"
                          "b\xE2\x80"),
              5);
}

TEST(TextVerticesTest, TruncatedTextMakesVerticesOfVisibleLinesOnly) {
    TextSettings s = settings();
    // Room for one line and a half, so the second line does not fit.
    s.height = TextLayout("x", s).lineHeight() * 1.5f;
    const TextLayout layout("first\nsecond", s);
    // Five letters and the newline: six quads make 24 vertices, but the newline has no glyph.
    EXPECT_EQ(layout.visibleCharacterCount(), 6);
    EXPECT_EQ(layout.vertices().size(), 24u);
    EXPECT_EQ(layout.glyphs().size(), 5u);
}

} // namespace
