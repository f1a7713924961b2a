/*
 * Follows one 8 x 4 texture through partial writes and a full replacement, comparing the
 * rectangles it reports as changed. The checks share that texture, so their order counts: each
 * version is read before the writes it is later compared with.
 */
#include "engine/res/Texture.h"

#include <gtest/gtest.h>

namespace {

// A renderer that uploaded a version asks what changed since: the parts
// written after it, or all of the texture when it cannot be told.
TEST(Texture, TellsWhatChangedSinceAVersion) {
    Texture texture(8, 4, std::vector<uint8_t>(8 * 4 * 4, 0));
    const uint64_t first = texture.version();
    const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255};
    texture.writeUnused({1, 1, 2, 1}, red, sizeof red);
    const uint64_t second = texture.version();
    texture.writeUnused({5, 2, 1, 2}, red, 4);

    EXPECT_EQ(texture.pixels()[(1 * 8 + 2) * 4], 255);
    EXPECT_EQ(texture.pixels()[(3 * 8 + 5) * 4], 255) << "rows `pitch` bytes apart";
    EXPECT_EQ(texture.pixels()[(1 * 8 + 3) * 4], 0);
    EXPECT_EQ(texture.keptSince(), first) << "writes keep what was drawn";
    EXPECT_EQ(texture.changedSince(second), (PixelRect{5, 2, 1, 2}));
    EXPECT_EQ(texture.changedSince(first), (PixelRect{1, 1, 5, 3})) << "both writes";
    EXPECT_TRUE(texture.changedSince(texture.version()).empty());

    texture.setPixels(std::vector<uint8_t>(8 * 4 * 4, 9));
    EXPECT_EQ(texture.keptSince(), texture.version()) << "replacing keeps nothing";
    EXPECT_EQ(texture.changedSince(second), (PixelRect{0, 0, 8, 4}));

    const uint64_t before = texture.version();
    for (int i = 0; i < 40; ++i)
        texture.writeUnused({i % 8, 0, 1, 1}, red, 4);
    // The 40 writes touch row 0 alone, so their union would be {0, 0, 8, 1}; the full 8 x 4 shows
    // the fallback. The last write, i = 39, lands at x = 39 % 8 = 7.
    EXPECT_EQ(texture.changedSince(before), (PixelRect{0, 0, 8, 4})) << "too many writes since to tell";
    EXPECT_EQ(texture.changedSince(texture.version() - 1), (PixelRect{7, 0, 1, 1}));
}

} // namespace
