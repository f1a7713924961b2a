#include "engine/text/TextLayout.h"

#include "engine/text/FontLibrary.h"
#include "engine/text/TextTags.h"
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

// What the line breaker carries from one character to the next within a line.
struct LineState {
    // The pen after the last character, and the width of the line so far,
    // which leaves out trailing spaces.
    float pen = 0;
    float content = 0;
    char32_t previous = 0;
    bool afterSpace = false;
    // The last place the line may break: the first character of the word
    // after a run of spaces, the line's width before those spaces, and where
    // that word starts, which is where the next line will start from.
    int32_t breakUnit = -1;
    float breakWidth = 0;
    float breakShift = 0;
};

// Measures plain ASCII characters (no line break, no tag) onto a line that
// already holds ink, up to the first character that would pass the limit or
// needs the full rules; returns where it stopped. Kept out of line so that
// the line's state stays in registers: the full rules call functions, which
// would leave every float of it in memory.
[[gnu::noinline]] const char* measurePlain(const char* p, const char* stop, const char* nextTag,
                                           const SizedFont& font, float limit, int32_t unitOffset,
                                           LineState& line) {
    LineState s = line;
    while (p < stop && p != nextTag) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80 || byte == '\n')
            break;
        const float kerning = font.kerning(s.previous, byte);
        const float step = kerning + font.advance(byte);
        if (byte == ' ') {
            s.pen += step;
            s.previous = ' ';
            s.afterSpace = true;
            ++p;
            continue;
        }
        const float end = s.pen + step;
        if (end > limit)
            break;
        if (s.afterSpace) {
            s.breakUnit = static_cast<int32_t>(p - stop) + unitOffset;
            s.breakWidth = s.content;
            s.breakShift = s.pen + kerning;
            s.afterSpace = false;
        }
        s.pen = s.content = end;
        s.previous = byte;
        ++p;
    }
    line = s;
    return p;
}

// Greedy line breaking over cached advances and kerning. Lines break at
// explicit line breaks and before a word that would pass the width; a run of
// spaces hangs at the end of its line, and a word wider than a line is broken
// before the character that does not fit. Every line keeps at least one
// character, so a line narrower than a glyph still makes progress.
BreakResult breakLines(std::string_view text, const SizedFont& font, const std::vector<TextTag>& tags,
                       float maxWidth, std::vector<TextLine>& lines) {
    const float limit = maxWidth + kFitSlack;
    const char* const data = text.data();
    const char* const stop = data + text.size();
    const char* p = data;
    // UTF-16 units are counted as bytes minus the bytes that multi-byte
    // characters and tags have beyond their units, which keeps the common
    // ASCII path free of a second counter.
    int32_t skew = 0;
    auto unitAt = [&](const char* at) { return static_cast<int32_t>(at - data) - skew; };
    int32_t lineStart = 0;
    LineState line;
    bool lineHasInk = false;
    // Where the current line starts in the paragraph laid out without
    // wrapping, so that the paragraph's unwrapped width is known at its end.
    float paragraphOffset = 0;
    float widest = 0;
    size_t nextTag = 0;
    auto tagPointer = [&](size_t index) { return index < tags.size() ? data + tags[index].begin : nullptr; };
    const char* nextTagAt = tagPointer(0);

    auto endLine = [&](int32_t end, float width) {
        lines.push_back({lineStart, end, 0, 0, width});
        lineStart = end;
    };

    while (p < stop) {
        if (lineHasInk) {
            // Units are offsets from the end of the text, which stays put.
            p = measurePlain(p, stop, nextTagAt, font, limit, unitAt(stop), line);
            if (p == stop)
                break;
        }
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n') {
            endLine(unitAt(p) + 1, line.content);
            widest = std::max(widest, paragraphOffset + line.content);
            paragraphOffset = 0;
            line = LineState{};
            lineHasInk = false;
            ++p;
            continue;
        }
        if (byte == ' ') {
            line.pen += font.kerning(line.previous, ' ') + font.advance(' ');
            line.previous = ' ';
            line.afterSpace = true;
            ++p;
            continue;
        }

        // Where this character starts, in UTF-16 units.
        const int32_t unit = unitAt(p);
        char32_t codepoint;
        float kerning;
        float advance;
        if (p == nextTagAt) {
            const TextTag& tag = tags[nextTag];
            const int32_t bytes = static_cast<int32_t>(tag.end - tag.begin);
            skew += bytes - tagUnits(text, tag);
            p += bytes;
            nextTagAt = tagPointer(++nextTag);
            if (tag.kind != TextTag::Kind::Quad) {
                line.previous = 0;
                continue;
            }
            codepoint = 0;
            kerning = 0;
            advance = tag.quadHeight(font.size()) * tag.quadWidth;
        } else {
            if (byte < 0x80) {
                codepoint = byte;
                ++p;
            } else {
                const DecodedChar decoded = decodeUtf8(text, static_cast<size_t>(p - data));
                codepoint = decoded.codepoint;
                skew += decoded.bytes - utf16Units(codepoint);
                p += decoded.bytes;
            }
            kerning = font.kerning(line.previous, codepoint);
            advance = font.advance(codepoint);
        }

        if (line.afterSpace) {
            if (lineHasInk) {
                line.breakUnit = unit;
                line.breakWidth = line.content;
                line.breakShift = line.pen + kerning;
            }
            line.afterSpace = false;
        }
        float end = line.pen + (kerning + advance);
        if (end > limit && lineHasInk) {
            if (line.breakUnit > lineStart) {
                endLine(line.breakUnit, line.breakWidth);
                paragraphOffset += line.breakShift;
                end -= line.breakShift;
                line.content -= line.breakShift;
                lineHasInk = unit > line.breakUnit;
            }
            if (end > limit && lineHasInk) {
                endLine(unit, line.content);
                paragraphOffset += end - advance;
                end = advance;
            }
        }
        line.pen = line.content = end;
        lineHasInk = true;
        line.previous = codepoint;
    }
    if (p > data)
        endLine(unitAt(p), line.content);
    return {unitAt(p), std::max(widest, paragraphOffset + line.content)};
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
// top, y-up) and the pen it was placed from.
struct PlacedChar {
    int32_t index;
    char32_t codepoint;
    bool drawable;
    float left, bottom, right, top;
    float penX, baseline;
    TextColor color;
};

// Walks the visible lines character by character, placing each as the line
// breaker measured it, and hands every UTF-16 unit to the visitor.
template <class Visitor>
void placeCharacters(const TextLayout& layout, Visitor&& visit) {
    const std::string& text = layout.text();
    const TextSettings& settings = layout.settings();
    const SizedFont& font = settings.font->atSize(settings.fontSize);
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
            const char32_t codepoint = decoded.codepoint;
            i += static_cast<size_t>(decoded.bytes);
            if (codepoint == '\n') {
                emitEmpty(unit++, codepoint, pen, baseline);
                continue;
            }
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
            pen = x + advance;
            previous = codepoint;
        }
    }
}

} // namespace

TextLayout::TextLayout(std::string text, const TextSettings& settings) {
    layout(std::move(text), settings);
}

void TextLayout::layout(std::string text, const TextSettings& settings) {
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
    m_lines.clear();
    const BreakResult result = breakLines(m_text, font, tags, maxWidth, m_lines);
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
    return sizeof(*this) + textHeap + m_lines.capacity() * sizeof(TextLine);
}
