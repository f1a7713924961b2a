#pragma once

#include <cstddef>
#include <string_view>

// Book typesetting shows straight punctuation as a typesetter would set it,
// while the text itself is left as it is stored: every character keeps its
// place and its UTF-16 length, so offsets into the shown text are offsets
// into the stored one.
//
//   "  opening or closing double quote, by what stands before it
//   '  apostrophe or closing single quote after a letter, a digit or closing
//      punctuation, and before a digit or in a few common elisions ('em,
//      'tis); an opening single quote elsewhere
//   -- (two or more) an em dash, shown on the first hyphen; the others are
//      absorbed into it
//   -  between spaces, an en dash
namespace Typography {

// What a character that the stored text holds at a byte offset shows as.
// Only the three characters above change; every other comes back as it is.
char32_t shown(std::string_view text, size_t offset, char32_t stored);

// A character shown as part of the one before it: no room, nothing drawn, no
// line break before it.
constexpr char32_t kAbsorbed = 0x034F;

// Whether a byte of the stored text may change when shown.
constexpr bool mayChange(unsigned char byte) {
    return byte == '"' || byte == '\'' || byte == '-';
}

} // namespace Typography
