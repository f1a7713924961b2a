#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a locked chapter shows for free: its first 200 characters (UTF-16
// units), but never more than half of its text, so that a short chapter is
// not given away whole. The cut never splits a character.
namespace ChapterPreview {
constexpr int32_t length = 200;

std::string of(std::string_view text);
} // namespace ChapterPreview
