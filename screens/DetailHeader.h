#pragma once

class CoverKit;

// The book detail sheet's header beside the cover: the title, the category
// chips under its lines as laid out, wrapping onto more lines where they do
// not fit, and the play button at the bottom. The header grows when the
// title and the chips need more than the cover's height.
namespace DetailHeader {
inline constexpr float chipsBelowTitle = 20;
inline constexpr float chipSpacing = 16;
inline constexpr float chipLineSpacing = 16;
inline constexpr float playBelowChips = 28;

// Run once the chips are in their group; lays the sheet out again.
void arrange(const CoverKit& panel);
} // namespace DetailHeader
