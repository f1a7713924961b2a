#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a locked chapter shows for free: its beginning up to the last place
// the line-breaking rules allow a break within its first 200 characters
// (UTF-16 units), but never more than half of its text, so that a short
// chapter is not given away whole. Spaces and punctuation before the cut are
// dropped and an ellipsis ends it. A beginning with no such place is cut
// before the character that would pass the length, never inside one.
namespace ChapterPreview {
constexpr int32_t length = 200;

std::string of(std::string_view text);
} // namespace ChapterPreview
