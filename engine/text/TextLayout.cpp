#include "engine/text/TextLayout.h"

#include "engine/text/FontLibrary.h"
#include "engine/text/Hyphenator.h"
#include "engine/text/LineBreaks.h"
#include "engine/text/TextTags.h"
#include "engine/text/Typography.h"
#include "engine/text/Utf16.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace {

// Sums of float advances must not wrap a line whose text fits exactly.
constexpr float kFitSlack = 1e-3f;

struct BreakResult {
    int32_t characters = 0;
    float preferredWidth = 0;
};

int32_t tagUnits(std::string_view text, const TextTag& tag) {
    return utf16Length(text.substr(tag.begin, tag.end - tag.begin));
}

uint32_t tagBegin(const std::vector<TextTag>& tags, size_t index) {
    return index < tags.size() ? tags[index].begin : UINT32_MAX;
}

bool isAsciiLetter(unsigned char byte) {
    return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
}

// The bytes the measuring fast path takes as they are: ASCII but for the line
// break, and in book text but for the punctuation that may be shown otherwise.
struct PlainBytes {
    bool plain[256];

    constexpr explicit PlainBytes(Typesetting typesetting)
        : plain{} {
        for (int b = 0; b < 0x80; ++b)
            plain[b] = b != '\n' && !(typesetting == Typesetting::Book &&
                                      Typography::mayChange(static_cast<unsigned char>(b)));
    }
};
constexpr PlainBytes kPlainBytes[] = {PlainBytes(Typesetting::Plain), PlainBytes(Typesetting::Book)};

// What the line breaker carries from one character to the next within a line.
struct LineState {
    // The pen after the last character, and the width of the line so far,
    // which leaves out trailing spaces.
    float pen = 0;
    float content = 0;
    char32_t previous = 0;
    // The last place the line may break that it has passed: the character a
    // new line would start with, the line's width before it, and where that
    // character starts, which is where the next line will start from.
    int32_t breakUnit = -1;
    const char* breakAt = nullptr;
    float breakWidth = 0;
    float breakShift = 0;
    // What justification can widen: the spaces and the characters on the
    // line, and how many of them are spaces at its end. At the last place it
    // may break, the counts of the line that would end there (trailing spaces
    // left out) and of everything before that place.
    int32_t spaces = 0;
    int32_t characters = 0;
    int32_t trailing = 0;
    int32_t breakGaps = 0;
    int32_t breakCharacters = 0;
    int32_t spacesBefore = 0;
    int32_t charactersBefore = 0;

    void markBreak(int32_t unit, const char* at, float shift) {
        breakUnit = unit;
        breakAt = at;
        breakWidth = content;
        breakShift = shift;
        breakGaps = spaces - trailing;
        breakCharacters = characters - trailing;
        spacesBefore = spaces;
        charactersBefore = characters;
    }
};

// The places a line may break, met in text order.
struct BreakCursor {
    const uint32_t* next;
    const uint32_t* end;
    const char* data;

    const char* at() const { return next != end ? data + *next : nullptr; }
    // Whether a line may start at p, consuming the places up to it.
    bool passes(const char* p) {
        while (next != end && data + *next < p)
            ++next;
        if (next != end && data + *next == p) {
            ++next;
            return true;
        }
        return false;
    }
};

// Measures plain ASCII characters (no line break, no tag) onto a line that
// already holds ink, up to the first character that would pass the limit or
// needs the full rules; returns where it stopped. Kept out of line so that
// the line's state stays in registers: the full rules call functions, which
// would leave every float of it in memory.
[[gnu::noinline]] const char* measurePlain(const char* p, const char* stop, const char* nextTag,
                                           const SizedFont& font, float limit, int32_t unitOffset,
                                           const bool* plain, BreakCursor& breaks, LineState& line) {
    LineState s = line;
    const char* nextBreak = breaks.at();
    while (p < stop && p != nextTag) {
        const auto byte = static_cast<unsigned char>(*p);
        if (!plain[byte])
            break;
        const float kerning = font.kerning(s.previous, byte);
        const float step = kerning + font.advance(byte);
        if (byte == ' ') {
            s.pen += step;
            s.previous = ' ';
            ++s.spaces;
            ++s.characters;
            ++s.trailing;
            ++p;
            continue;
        }
        const float end = s.pen + step;
        if (end > limit)
            break;
        if (p == nextBreak) {
            s.markBreak(static_cast<int32_t>(p - stop) + unitOffset, p, s.pen + kerning);
            breaks.passes(p);
            nextBreak = breaks.at();
        }
        s.pen = s.content = end;
        s.previous = byte;
        ++s.characters;
        s.trailing = 0;
        ++p;
    }
    line = s;
    return p;
}

// A place inside the word that does not fit where a hyphen may end the line.
struct HyphenBreak {
    const char* at = nullptr;
    float width = 0;
    float shift = 0;
};

// Greedy line breaking over cached advances and kerning. Lines break at
// explicit line breaks and at the last place the line-breaking rules allow
// before a character that would pass the width (a book text may hyphenate
// there instead); spaces hang at the end of their line, and a word wider
// than a line is broken before the character that does not fit. Every line
// keeps at least one character, so a line narrower than a glyph still makes
// progress.
class LineBreaker {
public:
    LineBreaker(std::string_view text, const SizedFont& font, const std::vector<TextTag>& tags,
                const std::vector<uint32_t>& breaks, const TextSettings& settings, float maxWidth,
                std::vector<TextLine>& lines)
        : m_text(text)
        , m_font(font)
        , m_tags(tags)
        , m_book(settings.typesetting == Typesetting::Book)
        , m_maxWidth(maxWidth)
        , m_limit(maxWidth + kFitSlack)
        , m_breaks{breaks.data(), breaks.data() + breaks.size(), text.data()}
        , m_lines(lines) {}

    BreakResult run();

private:
    int32_t unitAt(const char* at) const { return static_cast<int32_t>(at - m_text.data()) - m_skew; }
    void endLine(int32_t end, const char* endAt, float width, LineEnd ending, int32_t gaps,
                 int32_t characters);
    // Breaks the line before the character at p, which does not fit; answers
    // where that character now ends.
    float wrap(const char* p, int32_t unit, float end, float advance);
    HyphenBreak findHyphen(const char* p) const;
    bool wantsHyphen() const;

    std::string_view m_text;
    const SizedFont& m_font;
    const std::vector<TextTag>& m_tags;
    const bool m_book;
    const float m_maxWidth;
    const float m_limit;
    BreakCursor m_breaks;
    std::vector<TextLine>& m_lines;

    // UTF-16 units are counted as bytes minus the bytes that multi-byte
    // characters and tags have beyond their units, which keeps the common
    // ASCII path free of a second counter.
    int32_t m_skew = 0;
    int32_t m_lineStart = 0;
    const char* m_lineStartAt = nullptr;
    LineState m_line;
    bool m_lineHasInk = false;
    bool m_lastHyphenated = false;
    // Where the current line starts in the paragraph laid out without
    // wrapping, so that the paragraph's unwrapped width is known at its end.
    float m_paragraphOffset = 0;
};

void LineBreaker::endLine(int32_t end, const char* endAt, float width, LineEnd ending, int32_t gaps,
                          int32_t characters) {
    TextLine line{m_lineStart, end, 0, 0, width, 0, 0, ending};
    if (m_book && (ending == LineEnd::Wrapped || ending == LineEnd::Hyphenated) && width < m_maxWidth) {
        // The room between characters, the added hyphen's included.
        const int32_t between = characters - 1 + (ending == LineEnd::Hyphenated);
        if (gaps > 0) {
            const float most = TextLayout::kMaxSpaceStretch * m_font.advance(' ');
            line.spaceExtra = std::min((m_maxWidth - line.width) / static_cast<float>(gaps), most);
            line.width += line.spaceExtra * static_cast<float>(gaps);
        }
        if (between > 0 && line.width < m_maxWidth) {
            const float most = TextLayout::kMaxLetterSpacing * static_cast<float>(m_font.size());
            line.letterExtra = std::min((m_maxWidth - line.width) / static_cast<float>(between), most);
            line.width += line.letterExtra * static_cast<float>(between);
        }
    }
    m_lastHyphenated = ending == LineEnd::Hyphenated;
    m_lines.push_back(line);
    m_lineStart = end;
    m_lineStartAt = endAt;
}

HyphenBreak LineBreaker::findHyphen(const char* p) const {
    HyphenBreak best;
    if (!m_book)
        return best;
    const char* const data = m_text.data();
    const char* const stop = data + m_text.size();
    const char* wordStart = p;
    while (wordStart > data && isAsciiLetter(static_cast<unsigned char>(wordStart[-1])) &&
           p - wordStart <= Hyphenator::kMaxWord)
        --wordStart;
    const char* wordEnd = p;
    while (wordEnd < stop && isAsciiLetter(static_cast<unsigned char>(*wordEnd)) &&
           wordEnd - wordStart <= Hyphenator::kMaxWord)
        ++wordEnd;
    if (p - m_lineStartAt < Hyphenator::kMinBefore || wordEnd - wordStart < Hyphenator::kMinWord)
        return best;
    const uint64_t points =
        Hyphenator::instance().points({wordStart, static_cast<size_t>(wordEnd - wordStart)});
    if (points == 0)
        return best;
    // The pen at q, walking back from the character that did not fit.
    float pen = m_line.pen;
    const float hyphen = m_font.advance('-');
    for (const char* q = p;
         q - m_lineStartAt >= Hyphenator::kMinBefore && q - wordStart >= Hyphenator::kMinBefore; --q) {
        const auto before = static_cast<unsigned char>(q[-1]);
        if (points & (uint64_t{1} << (q - wordStart))) {
            const float width = pen + m_font.kerning(before, '-') + hyphen;
            if (width <= m_limit)
                return {q, width, pen + m_font.kerning(before, static_cast<unsigned char>(*q))};
        }
        pen -= m_font.advance(before) + m_font.kerning(static_cast<unsigned char>(q[-2]), before);
    }
    return best;
}

// A hyphen is looked for where breaking at the last allowed place would
// leave the spaces of the line too wide, but not on two lines in a row unless
// they would pass the limit.
bool LineBreaker::wantsHyphen() const {
    if (!m_book)
        return false;
    if (m_line.breakUnit <= m_lineStart || m_line.breakGaps == 0)
        return true;
    const float stretch =
        (m_maxWidth - m_line.breakWidth) / (static_cast<float>(m_line.breakGaps) * m_font.advance(' '));
    return stretch > (m_lastHyphenated ? TextLayout::kMaxSpaceStretch : TextLayout::kComfortableStretch);
}

float LineBreaker::wrap(const char* p, int32_t unit, float end, float advance) {
    while (end > m_limit && m_lineHasInk) {
        const HyphenBreak hyphen = wantsHyphen() ? findHyphen(p) : HyphenBreak{};
        if (hyphen.at) {
            // The letters from the hyphen on move to the next line; the line
            // ends inside a word, after its last space.
            const auto moved = static_cast<int32_t>(p - hyphen.at);
            endLine(unit - moved, hyphen.at, hyphen.width, LineEnd::Hyphenated,
                    m_line.spaces - m_line.trailing, m_line.characters - moved);
            m_paragraphOffset += hyphen.shift;
            end -= hyphen.shift;
            m_line.content -= hyphen.shift;
            m_line.pen -= hyphen.shift;
            m_line.spaces = m_line.trailing = 0;
            m_line.characters = moved;
            continue;
        }
        if (m_line.breakUnit > m_lineStart) {
            endLine(m_line.breakUnit, m_line.breakAt, m_line.breakWidth, LineEnd::Wrapped, m_line.breakGaps,
                    m_line.breakCharacters);
            m_paragraphOffset += m_line.breakShift;
            end -= m_line.breakShift;
            m_line.content -= m_line.breakShift;
            m_line.pen -= m_line.breakShift;
            m_line.spaces -= m_line.spacesBefore;
            m_line.characters -= m_line.charactersBefore;
            m_lineHasInk = unit > m_line.breakUnit;
            continue;
        }
        endLine(unit, p, m_line.content, LineEnd::Forced, 0, 0);
        m_paragraphOffset += end - advance;
        m_line.spaces = m_line.characters = m_line.trailing = 0;
        return advance;
    }
    return end;
}

BreakResult LineBreaker::run() {
    const char* const data = m_text.data();
    const char* const stop = data + m_text.size();
    const bool* plain = kPlainBytes[m_book ? 1 : 0].plain;
    const char* p = data;
    m_lineStartAt = data;
    float widest = 0;
    size_t nextTag = 0;
    auto tagPointer = [&](size_t index) {
        return index < m_tags.size() ? data + m_tags[index].begin : nullptr;
    };
    const char* nextTagAt = tagPointer(0);

    while (p < stop) {
        if (m_lineHasInk) {
            // Units are offsets from the end of the text, which stays put.
            p = measurePlain(p, stop, nextTagAt, m_font, m_limit, unitAt(stop), plain, m_breaks, m_line);
            if (p == stop)
                break;
        }
        const bool mayBreak = m_breaks.passes(p);
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            endLine(unitAt(p) + 1, p + 1, m_line.content, LineEnd::Paragraph, 0, 0);
            widest = std::max(widest, m_paragraphOffset + m_line.content);
            m_paragraphOffset = 0;
            m_line = LineState{};
            m_lineHasInk = false;
            ++p;
            continue;
        }
        if (byte == ' ') {
            m_line.pen += m_font.kerning(m_line.previous, ' ') + m_font.advance(' ');
            m_line.previous = ' ';
            ++m_line.spaces;
            ++m_line.characters;
            ++m_line.trailing;
            ++p;
            continue;
        }

        // Where this character starts, in UTF-16 units.
        const char* const at = p;
        const int32_t unit = unitAt(p);
        char32_t codepoint;
        float kerning;
        float advance;
        if (p == nextTagAt) {
            const TextTag& tag = m_tags[nextTag];
            const int32_t bytes = static_cast<int32_t>(tag.end - tag.begin);
            m_skew += bytes - tagUnits(m_text, tag);
            p += bytes;
            nextTagAt = tagPointer(++nextTag);
            if (mayBreak && m_lineHasInk)
                m_line.markBreak(unit, at, m_line.pen);
            if (tag.kind != TextTag::Kind::Quad) {
                m_line.previous = 0;
                continue;
            }
            codepoint = 0;
            kerning = 0;
            advance = tag.quadHeight(m_font.size()) * tag.quadWidth;
        } else {
            if (byte < 0x80) {
                codepoint = m_book && Typography::mayChange(byte)
                                ? Typography::shown(m_text, static_cast<size_t>(p - data), byte)
                                : byte;
                ++p;
            } else {
                const DecodedChar decoded = decodeUtf8(m_text, static_cast<size_t>(p - data));
                codepoint = decoded.codepoint;
                m_skew += decoded.bytes - utf16Units(codepoint);
                p += decoded.bytes;
            }
            if (codepoint == Typography::kAbsorbed)
                continue;
            kerning = m_font.kerning(m_line.previous, codepoint);
            advance = m_font.advance(codepoint);
            if (mayBreak && m_lineHasInk)
                m_line.markBreak(unit, at, m_line.pen + kerning);
        }

        float end = m_line.pen + (kerning + advance);
        if (end > m_limit && m_lineHasInk)
            end = wrap(at, unit, end, advance);
        m_line.pen = m_line.content = end;
        m_lineHasInk = true;
        m_line.previous = codepoint;
        // A placeholder is drawn as a tag: no room is added before it.
        if (codepoint != 0) {
            ++m_line.characters;
            m_line.trailing = 0;
        }
    }
    if (p > data)
        endLine(unitAt(p), p, m_line.content, LineEnd::Paragraph, 0, 0);
    return {unitAt(p), std::max(widest, m_paragraphOffset + m_line.content)};
}

int verticalIndex(TextAnchor anchor) {
    return static_cast<int>(anchor) / 3;
}

int horizontalIndex(TextAnchor anchor) {
    return static_cast<int>(anchor) % 3;
}

// 0 for the start, 0.5 for the middle, 1 for the end of the free room.
float alignmentFactor(int index) {
    return static_cast<float>(index) * 0.5f;
}

// One character as the drawing pass sees it: its quad (left, bottom, right,
// top, y-up) and the pen it was placed from. An added hyphen is no character
// of the text: it has a glyph but no quad.
struct PlacedChar {
    int32_t index;
    char32_t codepoint;
    bool drawable;
    float left, bottom, right, top;
    float penX, baseline;
    TextColor color;
    bool added = false;
};

// Walks the visible lines character by character, placing each as the line
// breaker measured it, and hands every UTF-16 unit to the visitor.
template <class Visitor>
void placeCharacters(const TextLayout& layout, Visitor&& visit) {
    const std::string& text = layout.text();
    const TextSettings& settings = layout.settings();
    const SizedFont& font = settings.font->atSize(settings.fontSize);
    const bool book = settings.typesetting == Typesetting::Book;
    const std::vector<TextTag> tags =
        settings.richText == RichTextMode::On ? findTextTags(text) : std::vector<TextTag>{};
    std::vector<TextColor> colors{settings.color};
    size_t nextTag = 0;
    uint32_t nextTagAt = tagBegin(tags, 0);
    size_t i = 0;
    int32_t unit = 0;

    auto emitEmpty = [&](int32_t index, char32_t codepoint, float x, float baseline) {
        visit(PlacedChar{index, codepoint, false, x, baseline, x, baseline, x, baseline, colors.back()});
    };

    for (int lineIndex = 0; lineIndex < layout.visibleLineCount(); ++lineIndex) {
        const TextLine& line = layout.lines()[static_cast<size_t>(lineIndex)];
        const float baseline = layout.baseline(line);
        float pen = line.x;
        char32_t previous = 0;
        bool placedOne = false;
        while (unit < line.end) {
            if (i == nextTagAt) {
                const TextTag& tag = tags[nextTag];
                const int32_t units = tagUnits(text, tag);
                nextTagAt = tagBegin(tags, ++nextTag);
                int32_t first = unit;
                if (tag.kind == TextTag::Kind::Quad) {
                    const float height = tag.quadHeight(font.size());
                    const float width = height * tag.quadWidth;
                    visit(PlacedChar{unit, 0, false, pen, baseline, pen + width, baseline + height, pen,
                                     baseline, colors.back()});
                    pen += width;
                    ++first;
                }
                for (int32_t k = first; k < unit + units; ++k)
                    emitEmpty(k, '<', pen, baseline);
                if (tag.kind == TextTag::Kind::ColorOpen)
                    colors.push_back({tag.color.r, tag.color.g, tag.color.b, tag.color.a * settings.color.a});
                else if (tag.kind == TextTag::Kind::ColorClose)
                    colors.pop_back();
                i = tag.end;
                unit += units;
                previous = 0;
                continue;
            }
            const DecodedChar decoded = decodeUtf8(text, i);
            const char32_t codepoint =
                book && decoded.codepoint < 0x80 &&
                        Typography::mayChange(static_cast<unsigned char>(decoded.codepoint))
                    ? Typography::shown(text, i, decoded.codepoint)
                    : decoded.codepoint;
            i += static_cast<size_t>(decoded.bytes);
            if (codepoint == '\n' || codepoint == Typography::kAbsorbed) {
                emitEmpty(unit++, codepoint, pen, baseline);
                continue;
            }
            if (placedOne)
                pen += line.letterExtra;
            placedOne = true;
            const float x = pen + font.kerning(previous, codepoint);
            const float advance = font.advance(codepoint);
            const GlyphBox box = font.box(codepoint);
            const bool ink = box.right > box.left && box.top > box.bottom;
            if (ink)
                visit(PlacedChar{unit, codepoint, true, x + box.left, baseline + box.bottom, x + box.right,
                                 baseline + box.top, x, baseline, colors.back()});
            else
                emitEmpty(unit, codepoint, x, baseline);
            if (utf16Units(codepoint) == 2)
                emitEmpty(unit + 1, codepoint, x + advance, baseline);
            unit += utf16Units(codepoint);
            pen = x + advance + (codepoint == ' ' ? line.spaceExtra : 0);
            previous = codepoint;
        }
        if (line.ending == LineEnd::Hyphenated) {
            const float x = pen + line.letterExtra + font.kerning(previous, '-');
            visit(PlacedChar{line.end - 1, '-', true, x, baseline, x, baseline, x, baseline, colors.back(),
                             true});
        }
    }
}

} // namespace

TextLayout::TextLayout(std::string text, const TextSettings& settings) {
    layout(std::move(text), settings);
}

void TextLayout::layout(std::string text, const TextSettings& settings) {
    if (text != m_text || settings.typesetting != m_settings.typesetting ||
        settings.richText != m_settings.richText) {
        m_breaksFound = false;
        m_breaks.clear();
    }
    m_text = std::move(text);
    m_settings = settings;
    if (!m_settings.font)
        m_settings.font = FontLibrary::instance().defaultFont();
    const SizedFont& font = m_settings.font->atSize(m_settings.fontSize);
    m_lineHeight = font.lineHeight();
    m_ascender = font.ascender();

    const std::vector<TextTag> tags =
        m_settings.richText == RichTextMode::On ? findTextTags(m_text) : std::vector<TextTag>{};
    const float maxWidth = m_settings.horizontalOverflow == HorizontalWrapMode::Wrap
                               ? m_settings.width
                               : std::numeric_limits<float>::infinity();
    // Text laid out on one line never asks where it may break.
    if (!m_breaksFound && maxWidth != std::numeric_limits<float>::infinity()) {
        m_breaks = findLineBreaks(m_text, tags, m_settings.typesetting);
        m_breaksFound = true;
    }
    m_lines.clear();
    const BreakResult result = LineBreaker(m_text, font, tags, m_breaks, m_settings, maxWidth, m_lines).run();
    // A layout at a tiny width (one character a line) must not leave its
    // room behind once the text is laid out at its real width.
    if (m_lines.capacity() > 2 * m_lines.size() + 16)
        m_lines.shrink_to_fit();
    m_characterCount = result.characters;
    m_preferredWidth = result.preferredWidth;

    const int lineCount = static_cast<int>(m_lines.size());
    const float pitch = m_lineHeight * m_settings.lineSpacing;
    auto blockHeight = [&](int lines) {
        return lines > 0 ? static_cast<float>(lines - 1) * pitch + m_lineHeight : 0;
    };
    m_preferredHeight = blockHeight(lineCount);
    m_visibleLines = lineCount;
    if (m_settings.verticalOverflow == VerticalWrapMode::Truncate) {
        m_visibleLines = 0;
        while (m_visibleLines < lineCount && blockHeight(m_visibleLines + 1) <= m_settings.height + kFitSlack)
            ++m_visibleLines;
    }
    m_visibleCharacters = m_visibleLines > 0 ? m_lines[static_cast<size_t>(m_visibleLines - 1)].end : 0;

    const float offsetY = (m_settings.height - blockHeight(m_visibleLines)) *
                          alignmentFactor(verticalIndex(m_settings.alignment));
    const float alignX = alignmentFactor(horizontalIndex(m_settings.alignment));
    for (size_t k = 0; k < m_lines.size(); ++k) {
        TextLine& line = m_lines[k];
        line.x = (m_settings.width - line.width) * alignX;
        line.top = -(offsetY + static_cast<float>(k) * pitch);
    }
}

std::vector<TextVertex> TextLayout::vertices() const {
    std::vector<TextVertex> out;
    if (m_visibleCharacters == 0)
        return out;
    out.reserve(static_cast<size_t>(m_visibleCharacters) * 4);
    placeCharacters(*this, [&](const PlacedChar& c) {
        if (c.added)
            return;
        out.push_back({c.left, c.top, c.color});
        out.push_back({c.right, c.top, c.color});
        out.push_back({c.right, c.bottom, c.color});
        out.push_back({c.left, c.bottom, c.color});
    });
    return out;
}

std::vector<PlacedGlyph> TextLayout::glyphs() const {
    std::vector<PlacedGlyph> out;
    if (m_visibleCharacters == 0)
        return out;
    placeCharacters(*this, [&](const PlacedChar& c) {
        if (c.drawable)
            out.push_back({c.codepoint, c.index, c.penX, c.baseline, c.color});
    });
    return out;
}

size_t TextLayout::memoryBytes() const {
    // A short string lives inside the object itself.
    const size_t textHeap = m_text.capacity() > std::string().capacity() ? m_text.capacity() + 1 : 0;
    return sizeof(*this) + textHeap + m_lines.capacity() * sizeof(TextLine) +
           m_breaks.capacity() * sizeof(uint32_t);
}
