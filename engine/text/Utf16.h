#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Text is stored as UTF-8, but character counts and cut positions are given
// in UTF-16 code units: a character outside the Basic Multilingual Plane
// counts as two. A malformed byte decodes as U+FFFD and counts as one unit.

struct DecodedChar {
    char32_t codepoint;
    // Bytes taken from the UTF-8 text (1 to 4).
    int bytes;
};

// Decodes the character that starts at a byte offset (which must be inside the text).
DecodedChar decodeUtf8(std::string_view text, size_t offset);

inline int utf16Units(char32_t codepoint) {
    return codepoint > 0xFFFF ? 2 : 1;
}

int32_t utf16Length(std::string_view text);

// The nearest character boundary at or before a UTF-16 index, so that a cut
// there never splits a character. The index is clamped to [0, length].
int32_t snapToCharBoundary(std::string_view text, int32_t index);

// The byte offset of the character boundary snapToCharBoundary gives.
size_t utf8Offset(std::string_view text, int32_t index);

// The first `units` UTF-16 units of the text, shortened to a character boundary.
std::string_view utf16Prefix(std::string_view text, int32_t units);
