#pragma once

#include "engine/text/TextTags.h"

#include <cstdint>
#include <string_view>
#include <vector>

enum class Typesetting : uint8_t;

// Where a text may be broken into lines, by the Unicode line-breaking rules
// (ICU's line break iterator, as of the ICU the system ships). Answers the
// byte offsets of the characters a new line may start with, in order: never
// the text's start or end, never right after a line break (those end lines
// on their own), never inside a tag. Tags are seen as marks that join the
// character before them; book typesetting is seen as it is shown
// (Typography.h).
std::vector<uint32_t> findLineBreaks(std::string_view text, const std::vector<TextTag>& tags,
                                     Typesetting typesetting);

// The same answer, every paragraph read by the iterator: what findLineBreaks
// gives faster for plain prose.
std::vector<uint32_t> findLineBreaksByTheIterator(std::string_view text, const std::vector<TextTag>& tags,
                                                  Typesetting typesetting);
