/*
 * Scans UTF-8 text from left to right and turns well-formed tags into byte ranges with their
 * parsed values. The finder stops at each '<', passes it to the parser whose opening matches, and
 * resumes behind the tag or, if the parser declines, just past that '<'. A parser answers nullopt
 * for malformed input, so such text yields no entry. Opening colour tags wait on a stack for a
 * partner, and a last pass removes those that never got one.
 */
#include "engine/text/TextTags.h"

#include "engine/core/HexDigit.h"

#include <optional>

namespace {

constexpr std::string_view kColorOpen = "<color=#";
constexpr std::string_view kColorClose = "</color>";
constexpr std::string_view kQuadOpen = "<quad";

// Six or eight hex digits: red, green, blue and an optional alpha.
std::optional<TextColor> parseHexColor(std::string_view digits) {
    // Alpha stays 1 unless a fourth pair is given: "ff8000" fills 1, about 0.502 and 0. The caller
    // passes six or eight digits, which keeps the index within the four channels.
    float channels[4] = {0, 0, 0, 1};
    const size_t count = digits.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        const int high = hexDigit(digits[2 * i]);
        const int low = hexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return TextColor{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<TextTag> parseColorOpen(std::string_view text, size_t at) {
    const size_t digitsStart = at + kColorOpen.size();
    // The position of '>' picks the form: with the tag at byte 0 the digits start at 8, so '>'
    // must stand at 14 or 16.
    for (const size_t length : {size_t{6}, size_t{8}}) {
        const size_t close = digitsStart + length;
        // The bounds test comes first, so a tag cut off by the end of the text is declined without
        // reading past it.
        if (close >= text.size() || text[close] != '>')
            continue;
        std::optional<TextColor> color = parseHexColor(text.substr(digitsStart, length));
        if (!color)
            return std::nullopt;
        TextTag tag;
        tag.begin = static_cast<uint32_t>(at);
        tag.end = static_cast<uint32_t>(close + 1);
        tag.kind = TextTag::Kind::ColorOpen;
        tag.color = *color;
        return tag;
    }
    return std::nullopt;
}

// A number as written in a quad tag: digits with an optional fraction and an
// optional trailing "%".
struct TagNumber {
    float value;
    bool percent;
};

// Accepts "12.5%" as 12.5 with percent set, and also ".5" and "5.". There is no sign, so the value
// is never negative.
std::optional<TagNumber> parseTagNumber(std::string_view text) {
    bool percent = false;
    if (!text.empty() && text.back() == '%') {
        percent = true;
        text.remove_suffix(1);
    }
    float value = 0;
    float fractionScale = 0;
    int digits = 0;
    for (char c : text) {
        // A zero scale means no point has been seen yet; a second point falls through to the digit
        // test and rejects the number.
        if (c == '.' && fractionScale == 0) {
            fractionScale = 1;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        ++digits;
        if (fractionScale == 0) {
            value = value * 10 + static_cast<float>(c - '0');
        } else {
            fractionScale /= 10;
            value += static_cast<float>(c - '0') * fractionScale;
        }
    }
    // Catches values with no digit at all, such as an empty one, "." or "%".
    if (digits == 0)
        return std::nullopt;
    return TagNumber{value, percent};
}

// "<quad key=value ... />": the size is required, the width defaults to 1 and
// other attributes (the name) are the reader's business. A value runs to the
// next space or to the closing "/>".
std::optional<TextTag> parseQuad(std::string_view text, size_t at) {
    size_t pos = at + kQuadOpen.size();
    std::optional<TagNumber> size;
    TagNumber width{1, false};
    while (true) {
        // Remembered to tell whether a space was skipped: each attribute needs one before it,
        // which also turns down "<quadsize=20/>". The closing "/>" needs none.
        const size_t spaces = pos;
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (text.substr(pos, 2) == "/>")
            break;
        if (pos == spaces)
            return std::nullopt;
        size_t equals = pos;
        while (equals < text.size() && text[equals] >= 'a' && text[equals] <= 'z')
            ++equals;
        if (equals == pos || equals >= text.size() || text[equals] != '=')
            return std::nullopt;
        const std::string_view key = text.substr(pos, equals - pos);
        size_t valueEnd = equals + 1;
        // A lone '/' stays part of the value, so name=a/b is read whole. Quotes have no special
        // meaning: a space inside them still ends the value.
        while (valueEnd < text.size() && text[valueEnd] != ' ' && text.substr(valueEnd, 2) != "/>") {
            const char c = text[valueEnd];
            if (c == '<' || c == '>' || c == '\n')
                return std::nullopt;
            ++valueEnd;
        }
        if (valueEnd >= text.size())
            return std::nullopt;
        const std::string_view value = text.substr(equals + 1, valueEnd - equals - 1);
        // A repeated attribute overwrites the earlier one. Unknown keys are skipped, but their
        // values must still pass the scan above.
        if (key == "size") {
            size = parseTagNumber(value);
            if (!size)
                return std::nullopt;
        } else if (key == "width") {
            std::optional<TagNumber> parsed = parseTagNumber(value);
            if (!parsed)
                return std::nullopt;
            width = *parsed;
        }
        pos = valueEnd;
    }
    if (!size)
        return std::nullopt;
    TextTag tag;
    tag.begin = static_cast<uint32_t>(at);
    // The loop ends with pos on the '/', so adding 2 takes in the whole "/>".
    tag.end = static_cast<uint32_t>(pos + 2);
    tag.kind = TextTag::Kind::Quad;
    tag.quadSize = size->value;
    tag.quadSizeIsPercent = size->percent;
    // A percentage width becomes a plain factor here, 50% giving 0.5; a percentage size keeps its
    // flag because the font size is not known yet.
    tag.quadWidth = width.percent ? width.value / 100.0f : width.value;
    return tag;
}

} // namespace

std::vector<TextTag> findTextTags(std::string_view text) {
    std::vector<TextTag> tags;
    // Indices into tags of colour tags still waiting for their partner; one
    // left here at the end is dropped and shows as text.
    std::vector<size_t> open;
    size_t at = text.find('<');
    while (at != std::string_view::npos) {
        std::optional<TextTag> tag;
        if (text.compare(at, kColorOpen.size(), kColorOpen) == 0) {
            tag = parseColorOpen(text, at);
            // The index the tag is about to get, since it is appended further down in this same
            // round.
            if (tag)
                open.push_back(tags.size());
        } else if (text.compare(at, kColorClose.size(), kColorClose) == 0) {
            // With nothing open, the tag stays empty and the closing tag remains plain text.
            if (!open.empty()) {
                // The closing tag pairs with the innermost open one: after two openings and one
                // closing, index 0 is left on the stack and is removed at the end.
                open.pop_back();
                tag = TextTag{};
                tag->begin = static_cast<uint32_t>(at);
                tag->end = static_cast<uint32_t>(at + kColorClose.size());
                tag->kind = TextTag::Kind::ColorClose;
            }
        } else if (text.compare(at, kQuadOpen.size(), kQuadOpen) == 0) {
            tag = parseQuad(text, at);
        }
        if (tag) {
            tags.push_back(*tag);
            at = text.find('<', tag->end);
        } else {
            // Moves on by one byte only, as a well-formed tag may begin inside the rejected one.
            at = text.find('<', at + 1);
        }
    }
    if (!open.empty()) {
        std::vector<TextTag> paired;
        paired.reserve(tags.size() - open.size());
        // Indices are pushed in rising order and popped from the back, so the stack is sorted and
        // one cursor can walk it beside the tags.
        size_t nextOpen = 0;
        for (size_t i = 0; i < tags.size(); ++i) {
            if (nextOpen < open.size() && open[nextOpen] == i)
                ++nextOpen;
            else
                paired.push_back(tags[i]);
        }
        tags = std::move(paired);
    }
    return tags;
}
