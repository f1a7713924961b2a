/*
 * Decodes UTF-8 and converts UTF-16 positions to byte offsets by walking the text from its start,
 * so each lookup costs time in proportion to the distance walked. Snapping, offset lookup and
 * prefix cutting share that one walk and therefore agree on where a character begins. Each decoded
 * character takes at least one byte, so the walks end on malformed input too.
 */
#include "engine/text/Utf16.h"

namespace {

// Takes a single byte, so decoding resumes at the very next one and a valid character after a
// broken sequence is kept.
constexpr DecodedChar kReplacement{0xFFFD, 1};

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Walks characters until the next one would pass `index` units; answers the
// byte offset and unit index reached.
struct Boundary {
    size_t offset;
    int32_t units;
};

// For an "a" followed by a four-byte character, index 2 stops at offset 1, unit 1, because the
// pair would reach 3. A negative index gives the start, one past the end the full length.
Boundary boundaryAtOrBefore(std::string_view text, int32_t index) {
    size_t offset = 0;
    int32_t units = 0;
    while (offset < text.size()) {
        DecodedChar decoded = decodeUtf8(text, offset);
        int32_t next = units + utf16Units(decoded.codepoint);
        if (next > index)
            break;
        units = next;
        offset += static_cast<size_t>(decoded.bytes);
    }
    return {offset, units};
}

} // namespace

DecodedChar decodeUtf8(std::string_view text, size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80)
        return {lead, 1};
    int length = 0;
    char32_t codepoint = 0;
    // The lowest codepoint that needs this length; the bytes C0 80 would decode to 0, below 0x80,
    // and are rejected as overlong.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codepoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codepoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codepoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return kReplacement;
    }
    // Must precede the loop, which reads all continuation bytes without further bounds tests.
    if (offset + static_cast<size_t>(length) > text.size())
        return kReplacement;
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + static_cast<size_t>(i)]);
        if (!isContinuation(byte))
            return kReplacement;
        codepoint = (codepoint << 6) | (byte & 0x3F);
    }
    if (codepoint < smallest || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return kReplacement;
    return {codepoint, length};
}

int32_t utf16Length(std::string_view text) {
    int32_t units = 0;
    size_t offset = 0;
    while (offset < text.size()) {
        const auto byte = static_cast<unsigned char>(text[offset]);
        // ASCII is one byte and one unit, so it is counted without decoding.
        if (byte < 0x80) {
            ++units;
            ++offset;
            continue;
        }
        DecodedChar decoded = decodeUtf8(text, offset);
        units += utf16Units(decoded.codepoint);
        offset += static_cast<size_t>(decoded.bytes);
    }
    return units;
}

int32_t snapToCharBoundary(std::string_view text, int32_t index) {
    return boundaryAtOrBefore(text, index).units;
}

size_t utf8Offset(std::string_view text, int32_t index) {
    return boundaryAtOrBefore(text, index).offset;
}

std::string_view utf16Prefix(std::string_view text, int32_t units) {
    return text.substr(0, utf8Offset(text, units));
}
