#pragma once

#include "engine/text/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where text sits in its rectangle: vertically upper, middle or lower, and
// horizontally left, center or right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class RichTextMode { Off, On };
// Plain text is left as it is; book text is set as a book is: justified,
// hyphenated, with typographic punctuation (Typography.h). Both break lines
// by the Unicode line-breaking rules.
enum class Typesetting : uint8_t { Plain, Book };

struct TextColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const TextColor&) const = default;
};

struct TextSettings {
    // Null means the default font of the shared library.
    std::shared_ptr<Font> font;
    int fontSize = 14;
    // A factor of the font's line height between two baselines.
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    RichTextMode richText = RichTextMode::On;
    Typesetting typesetting = Typesetting::Plain;
    // The rectangle the text is laid out in, in UI units.
    float width = 0;
    float height = 0;
    // The colour of characters outside every colour tag.
    TextColor color{};
};

// How a line ends: at a line break or the end of the text, at a place the
// line-breaking rules allow, after a hyphen that the layout adds, or before a
// character that did not fit where the rules allow no break.
enum class LineEnd : uint8_t { Paragraph, Wrapped, Hyphenated, Forced };

// One laid-out line. Indices are in UTF-16 code units; a line owns its
// trailing spaces and its closing line break, so consecutive lines share
// their boundary (one line's end is the next line's start).
struct TextLine {
    int32_t start = 0;
    int32_t end = 0;
    // The left edge after horizontal alignment.
    float x = 0;
    // The top edge after vertical alignment. Coordinates are y-up with the
    // rectangle's upper-left corner at (0, 0), so lines lie at y <= 0.
    float top = 0;
    // The advance width of the line, trailing spaces excluded, justification
    // and an added hyphen included.
    float width = 0;
    // What justification adds to each space between words, and then between
    // two characters.
    float spaceExtra = 0;
    float letterExtra = 0;
    LineEnd ending = LineEnd::Paragraph;
};

// One corner of a character's quad: position in the layout's coordinates
// (y-up, the rectangle's upper-left corner at the origin) and colour.
struct TextVertex {
    float x = 0;
    float y = 0;
    TextColor color;
};

// A character that has something to draw: its pen position on the baseline
// after kerning. A hyphen that the layout adds at the end of a line is drawn
// too, with the index of the line's last character. The renderer rasterises the codepoint at the font size
// times the canvas scale and places the bitmap by its bearing.
struct PlacedGlyph {
    char32_t codepoint = 0;
    // The character's UTF-16 index; its quad is vertices()[4 * index].
    int32_t index = 0;
    float x = 0;
    float baseline = 0;
    TextColor color;
};

// Measures text first and draws it second: laying out keeps only the text and
// its lines; vertices and glyph placements are made when asked for.
//
// Rich text understands <color=#rrggbb>...</color> (also #rrggbbaa; nested,
// the innermost wins) and the placeholder <quad name=.. size=.. width=.. />,
// which reserves one glyph box size high and size * width wide on the
// baseline (a size ending in "%" is a percentage of the font size). A colour
// tag without its partner, or a malformed tag, is shown as plain text. Tags
// take no room and cut kerning between their neighbours.
//
// Book typesetting justifies every line that the layout wrapped, widening
// the spaces between its words by at most kMaxSpaceStretch times the space's
// own width and, only where that is not enough, the room between characters
// by at most kMaxLetterSpacing of the font size; a paragraph's last line
// stays as the alignment puts it. It
// hyphenates a word that does not fit (Hyphenator.h) when the line would
// otherwise need its spaces widened by more than kComfortableStretch, or
// could not be broken at all; two hyphenated lines in a row only when the
// second would otherwise pass the limit. Characters keep their indices and
// quads: a shown character replaces its stored one, and one absorbed into
// its neighbour (the second hyphen of an em dash) gets a quad of no area.
//
// Every character of the text, tag characters included, gets one quad of
// four vertices in character order: upper-left, upper-right, lower-right,
// lower-left. A glyph's quad is its ink box; a tag character, a space, a line
// break or the second unit of a character outside the Basic Multilingual
// Plane gets a quad of no area at the pen (the second unit at the pen after
// its glyph). A placeholder's box belongs to the tag's first character ("<").
class TextLayout {
public:
    static constexpr float kMaxSpaceStretch = 1.0f;
    // Of the font size, between two characters, once the spaces are at their widest.
    static constexpr float kMaxLetterSpacing = 0.04f;
    static constexpr float kComfortableStretch = 0.5f;

    TextLayout() = default;
    TextLayout(std::string text, const TextSettings& settings);

    void layout(std::string text, const TextSettings& settings);

    const std::string& text() const { return m_text; }
    const TextSettings& settings() const { return m_settings; }

    const std::vector<TextLine>& lines() const { return m_lines; }
    int visibleLineCount() const { return m_visibleLines; }
    // Length of the text in UTF-16 code units.
    int32_t characterCount() const { return m_characterCount; }
    // The characters on the lines that fit in the rectangle: all of them
    // when vertical overflow is allowed, else those of the lines whose whole
    // height fits.
    int32_t visibleCharacterCount() const { return m_visibleCharacters; }

    // The width the text needs without wrapping: its widest paragraph.
    float preferredWidth() const { return m_preferredWidth; }
    // The height all lines need at the rectangle's width.
    float preferredHeight() const { return m_preferredHeight; }
    float lineHeight() const { return m_lineHeight; }
    // The y of a line's baseline.
    float baseline(const TextLine& line) const { return line.top - m_ascender; }

    // Four vertices per visible character (4 * visibleCharacterCount()).
    std::vector<TextVertex> vertices() const;
    // The drawable glyphs of the visible characters, in character order.
    std::vector<PlacedGlyph> glyphs() const;

    // The bytes this layout keeps between layouts.
    size_t memoryBytes() const;

private:
    std::string m_text;
    TextSettings m_settings;
    std::vector<TextLine> m_lines;
    // Where lines may break (byte offsets, LineBreaks.h): found when the text
    // first wraps, kept while the text and the way it is read stay the same.
    std::vector<uint32_t> m_breaks;
    bool m_breaksFound = false;
    int32_t m_characterCount = 0;
    int32_t m_visibleCharacters = 0;
    int m_visibleLines = 0;
    float m_preferredWidth = 0;
    float m_preferredHeight = 0;
    float m_lineHeight = 0;
    float m_ascender = 0;
};
