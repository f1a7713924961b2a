/*
 * Checks where lines break, how book text is shown and justified, and which hyphenation points a
 * word gets. Most tests lay out a text through settingsFor and compare the lines, glyphs or
 * vertices, often at a width that measure took from part of the same text. Two tests instead
 * compare findLineBreaks with findLineBreaksByTheIterator, on random strings and on real chapters.
 * Throughout, the stored text and its offsets must stay as they are, whatever glyphs are drawn for
 * it.
 */
#include "engine/core/LogCapture.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/Hyphenator.h"
#include "engine/text/LineBreaks.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Typography.h"
#include "engine/text/Utf16.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Measured widths and tested layouts share this size; a width taken at another size would move the
// expected breaks.
constexpr int kSize = 52;

// The height is so large that no line is dropped for lack of room, which leaves the width alone to
// decide the lines.
TextSettings settingsFor(Typesetting typesetting, float width) {
    TextSettings settings;
    settings.font = FontLibrary::instance().font("serif");
    settings.fontSize = kSize;
    settings.width = width;
    settings.height = 1e6f;
    settings.typesetting = typesetting;
    return settings;
}

// The zero width has no effect here, because overflow turns wrapping off.
float measure(const std::string& text) {
    TextSettings settings = settingsFor(Typesetting::Plain, 0);
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return TextLayout(text, settings).preferredWidth();
}

std::vector<std::string> lineTexts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines()) {
        const size_t begin = utf8Offset(layout.text(), line.start);
        out.push_back(layout.text().substr(begin, utf8Offset(layout.text(), line.end) - begin));
    }
    return out;
}

// The shown text of a layout: its drawn glyphs, added hyphens included.
std::u32string shownGlyphs(const TextLayout& layout) {
    std::u32string out;
    for (const PlacedGlyph& glyph : layout.glyphs())
        out += glyph.codepoint;
    return out;
}

TEST(TypesettingTest, LinesBreakWhereTheUnicodeRulesAllow) {
    // Each width has room for part of what must move down. "black-and-wh" fits, yet the break
    // falls back to the hyphen; "at 100" fits, yet the number goes down with its percent sign.
    const struct {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"after a hyphen", "black-and-white", measure("black-and-wh"), {"black-and-", "white"}},
        {"after a slash", "either/or", measure("either/o"), {"either/", "or"}},
        {"around an em dash",
         "wait\xE2\x80\x94then",
         measure("wait\xE2\x80\x94th"),
         {"wait\xE2\x80\x94", "then"}},
        {"not before closing punctuation after a space", "one two !", measure("one two "), {"one ", "two !"}},
        {"not between a number and its percent sign", "at 100%", measure("at 100"), {"at ", "100%"}},
        {"at spaces as before", "one two three", measure("one two"), {"one two ", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineTexts(TextLayout(c.text, settingsFor(Typesetting::Plain, c.width))), c.lines);
    }
}

// Plain prose takes a shortcut past the iterator; on every text of its
// characters, with line breaks between paragraphs and other characters
// among them, the breaks are the iterator's.
TEST(TypesettingTest, TheProseShortcutBreaksWhereTheIteratorDoes) {
    const std::string prose = "ab1 .,;:'\"!?";
    const std::string others[] = {"-", "(", ")", "/", "\xE2\x80\x94", "\xC3\xA9", "\n"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(25);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = 1 + int(random() % 14);
        for (int k = 0; k < length; ++k)
            text += random() % 12 == 0 ? others[random() % std::size(others)]
                                       : std::string(1, prose[random() % prose.size()]);
        for (const Typesetting typesetting : {Typesetting::Plain, Typesetting::Book}) {
            // The assertion ends the test at the first text that differs and prints it in quotes,
            // which makes spaces at its ends visible.
            ASSERT_EQ(findLineBreaks(text, {}, typesetting),
                      findLineBreaksByTheIterator(text, {}, typesetting))
                << '"' << text << '"';
        }
    }
}

// The same on the chapters the app ships, where a paragraph with a dash or
// a letter outside ASCII goes to the iterator.
TEST(TypesettingTest, TheShippedChaptersBreakWhereTheIteratorDoes) {
    const char* assets = std::getenv("VELNOR_ASSETS");
    if (!assets)
        GTEST_SKIP() << "VELNOR_ASSETS names no asset folder";
    // The variable may list several folders separated by colons, and the first is used: "a:b"
    // gives "a", and a value without a colon is taken whole.
    const std::string first(assets, std::string_view(assets).find(':') == std::string_view::npos
                                        ? std::string_view(assets).size()
                                        : std::string_view(assets).find(':'));
    int chapters = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(first) / "books")) {
        if (entry.path().extension() != ".txt")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // A chapter that differs does not end the loop, so one run names every file that fails.
        for (const Typesetting typesetting : {Typesetting::Plain, Typesetting::Book})
            EXPECT_EQ(findLineBreaks(text.str(), {}, typesetting),
                      findLineBreaksByTheIterator(text.str(), {}, typesetting))
                << entry.path();
        ++chapters;
    }
    // Without this count, a folder holding no chapters would pass with nothing compared.
    EXPECT_GT(chapters, 10);
}

TEST(TypesettingTest, PunctuationIsShownTypographicallyWhileTheTextAndItsOffsetsStay) {
    // A single quote at the start of a word is not always an opening one: in 'Tis and '99 it marks
    // something left out and is shown as U+2019, while the one before night opens a quotation and
    // is U+2018.
    const struct {
        std::string stored;
        std::u32string shown;
    } cases[] = {
        {"\"Go,\" she said.", U"\u201CGo,\u201D she said."},
        {"it's Anna's", U"it\u2019s Anna\u2019s"},
        {"'Tis the 'night' of '99", U"\u2019Tis the \u2018night\u2019 of \u201999"},
        {"(\"yes\")", U"(\u201Cyes\u201D)"},
        {"wait--then", U"wait\u2014then"},
        {"wait---then", U"wait\u2014then"},
        {"one - two", U"one \u2013 two"},
        {"well-known", U"well-known"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // At this width no case wraps, so no glyph can come from an added hyphen.
        const TextLayout book(c.stored, settingsFor(Typesetting::Book, 5000));
        std::u32string shown;
        for (const PlacedGlyph& glyph : book.glyphs())
            shown += glyph.codepoint;
        // The glyph list has no entries for spaces, so they are taken out of the expected text
        // too.
        std::u32string expected;
        for (char32_t c32 : c.shown)
            if (c32 != ' ')
                expected += c32;
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(book.text(), c.stored);
        EXPECT_EQ(book.characterCount(), utf16Length(c.stored));
        // The stored texts are ASCII, so bytes and characters agree. "wait--then" keeps 10 quads,
        // 40 vertices, although only 9 glyphs are shown.
        EXPECT_EQ(book.vertices().size(), 4 * c.stored.size()) << "a quad per stored character";
        const TextLayout plain(c.stored, settingsFor(Typesetting::Plain, 5000));
        for (const PlacedGlyph& glyph : plain.glyphs())
            EXPECT_LT(glyph.codepoint, 0x80u) << "plain text is shown as stored";
    }
}

// Paragraph text where every line but the last must be justified.
const std::string kParagraph =
    "The rain had not stopped since morning. Anna stood at the window of the little shop and watched the "
    "carts go by, their wheels throwing water over the stones. \"You will catch cold,\" said her aunt, "
    "without looking up from the extraordinarily untidy ledger.\nShort last line.";

TEST(TypesettingTest, BookTextIsJustifiedAndHyphenatedWithinItsLimits) {
    const float width = 900;
    const TextLayout layout(kParagraph, settingsFor(Typesetting::Book, width));
    const SizedFont& font = FontLibrary::instance().font("serif")->atSize(kSize);
    ASSERT_GT(layout.lines().size(), 4u);
    for (size_t k = 0; k < layout.lines().size(); ++k) {
        const TextLine& line = layout.lines()[k];
        SCOPED_TRACE(lineTexts(layout)[k]);
        // Space stretch is limited in proportion to the width of a space, letter spacing in
        // proportion to the font size. The small additions allow for float rounding.
        EXPECT_LE(line.spaceExtra, TextLayout::kMaxSpaceStretch * font.advance(' ') + 1e-3f);
        EXPECT_LE(line.letterExtra, TextLayout::kMaxLetterSpacing * kSize + 1e-3f);
        EXPECT_LE(line.width, width + 1e-2f);
        if (line.ending == LineEnd::Paragraph) {
            EXPECT_EQ(line.spaceExtra, 0) << "a paragraph's last line keeps its spaces";
            EXPECT_LT(line.width, width);
        }
    }

    // Where the glyphs end: at the right edge on justified lines.
    const std::vector<PlacedGlyph> glyphs = layout.glyphs();
    int flush = 0;
    for (size_t k = 0; k + 1 < layout.lines().size(); ++k) {
        const TextLine& line = layout.lines()[k];
        // Lines that end a paragraph, or that stay short of the edge even when stretched, are not
        // expected to be flush. The count after the loop makes sure that this does not skip nearly
        // everything.
        if (line.ending == LineEnd::Paragraph || line.width < width - 1)
            continue;
        ++flush;
        const PlacedGlyph* last = nullptr;
        for (const PlacedGlyph& glyph : glyphs)
            if (glyph.index >= line.start && glyph.index < line.end)
                last = &glyph;
        ASSERT_TRUE(last);
        // The glyph's x is its left side, so its own advance is added to find where the line ends.
        EXPECT_NEAR(last->x + font.advance(last->codepoint), width, 1.5f) << lineTexts(layout)[k];
    }
    EXPECT_GE(flush, 4) << "most lines reach the right edge";
    // The same text at the same width, plain: ragged, no hyphen drawn.
    const TextLayout plain(kParagraph, settingsFor(Typesetting::Plain, width));
    for (const TextLine& line : plain.lines())
        EXPECT_TRUE(line.ending != LineEnd::Hyphenated && line.spaceExtra == 0);
    EXPECT_EQ(shownGlyphs(plain).find(U'\u201C'), std::u32string::npos);
}

TEST(TypesettingTest, AWordThatDoesNotFitIsHyphenatedWithAHyphenThatIsNoCharacter) {
    const std::string text = "a b extraordinarily";
    // There is room for eight letters of the long word and a hyphen. The hyphen has to fit as
    // well, so its width is part of the sum.
    const float width = measure("a b extraord") + measure("-");
    const TextLayout layout(text, settingsFor(Typesetting::Book, width));
    ASSERT_GE(layout.lines().size(), 2u);
    const TextLine& first = layout.lines()[0];
    EXPECT_EQ(first.ending, LineEnd::Hyphenated);
    const std::string head = lineTexts(layout)[0];
    // Either point is accepted, since the dictionary decides which one is offered; both leave a
    // head shorter than "extraord".
    EXPECT_TRUE(head == "a b extraor" || head == "a b extra") << head;
    // The stored text has no hyphen, so one among the glyphs must have been added by the layout.
    EXPECT_NE(shownGlyphs(layout).find(U'-'), std::u32string::npos);
    EXPECT_EQ(layout.vertices().size(), 4 * text.size()) << "the added hyphen has no quad";
    EXPECT_EQ(layout.characterCount(), utf16Length(text));
}

TEST(HyphenatorTest, FindsDictionaryPointsAndKeepsItsMargins) {
    Hyphenator hyphenator(Hyphenator::standardDictionary());
    const uint64_t points = hyphenator.points("hyphenation");
    EXPECT_NE(points, 0u);
    // Bit k stands for a hyphen after k letters, so bits 0 and 1 would leave fewer than two
    // letters in front.
    EXPECT_EQ(points & 0b11, 0u) << "two letters at least before a hyphen";
    // The word has 11 letters. With kMinAfter at 3 the shift is 9, and bit 9 would leave just two
    // letters behind the hyphen.
    EXPECT_EQ(points >> (11 - Hyphenator::kMinAfter + 1), 0u) << "three at least after";
    EXPECT_EQ(hyphenator.points("Hyphenation"), points) << "capitals change nothing";
    EXPECT_EQ(hyphenator.points("cart"), 0u) << "too short";

    // The capture starts before the object is made, so the error is caught whether it is logged on
    // construction or on the first lookup. Two lookups must still give one line.
    LogCapture log;
    Hyphenator missing("/nonexistent/hyph.dic");
    EXPECT_EQ(missing.points("hyphenation"), 0u);
    EXPECT_EQ(missing.points("extraordinary"), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "hyphenation dictionary"));
}

} // namespace
