#pragma once

#include <string>
#include <vector>

// Places rectangles on shelves in one picture: tallest first, left to right,
// a new shelf below when a row is full. Each rectangle keeps `padding` pixels
// free around it, so that sampling at its edge never reaches a neighbour.
struct PackedRect {
    std::string name;
    int width = 0;
    int height = 0;
    // Set by packRects: the top-left corner in the atlas.
    int x = 0;
    int y = 0;
};

struct PackedAtlas {
    int width = 0;
    int height = 0;
    std::vector<PackedRect> rects;
};

// The atlas is as wide as a square of the rectangles' area would be (rounded
// up to a power of two, at least the widest rectangle) and as high as its shelves.
PackedAtlas packRects(std::vector<PackedRect> rects, int padding);
