/*
 * Packs rectangles in one pass: a sort by falling height fixes the order, each rectangle goes on
 * the current shelf or opens the next, and a last sort by name orders the result. Since the first
 * rectangle on a shelf is its tallest, later ones never raise it.
 */
#include "tools/atlas/AtlasPacker.h"

#include <algorithm>
#include <cmath>

PackedAtlas packRects(std::vector<PackedRect> rects, int padding) {
    std::stable_sort(rects.begin(), rects.end(), [](const PackedRect& a, const PackedRect& b) {
        return a.height != b.height ? a.height > b.height : a.name < b.name;
    });
    double area = 0;
    int widest = 1;
    for (const auto& rect : rects) {
        area += double(rect.width + 2 * padding) * double(rect.height + 2 * padding);
        widest = std::max(widest, rect.width + 2 * padding);
    }
    int width = 1;
    // Two 60x60 rectangles with padding 2 need 64x64 each, 8192 pixels in all; 64 squared is only
    // 4096, so the width becomes 128.
    while (width < widest || double(width) * double(width) < area)
        width *= 2;

    PackedAtlas atlas;
    atlas.width = width;
    int x = 0;
    int shelfTop = 0;
    int shelfHeight = 0;
    for (auto& rect : rects) {
        const int w = rect.width + 2 * padding;
        const int h = rect.height + 2 * padding;
        if (x + w > width) {
            shelfTop += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        rect.x = x + padding;
        rect.y = shelfTop + padding;
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    atlas.height = std::max(1, shelfTop + shelfHeight);
    std::sort(rects.begin(), rects.end(),
              [](const PackedRect& a, const PackedRect& b) { return a.name < b.name; });
    atlas.rects = std::move(rects);
    return atlas;
}
