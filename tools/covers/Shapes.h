#pragma once

#include "tools/covers/Canvas.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A shape of a cover in pixels: where it may paint and how much of each pixel it covers.
struct Shape {
    PixelBox box;
    Coverage coverage;
};

// Reads one shape of a cover's "shapes" list. Its numbers are design units, a
// picture being 300 units wide, and `scale` pixels per unit:
//   {"rect": [x, y, width, height], "radius": r}     (radius optional)
//   {"circle": [cx, cy, r]}        {"ellipse": [cx, cy, rx, ry]}
//   {"ring": [cx, cy, rx, ry, thickness]}
//   {"polygon": [x1, y1, x2, y2, x3, y3, ...]}
//   {"line": [x1, y1, x2, y2], "width": w}
//   {"wave": [baseline, amplitude, wavelength, phase]}  everything below a sine curve
//   {"glow": [cx, cy, r]}          a soft light fading out towards r
// Nothing, with the reason in `problem`, when the entry is none of these.
std::optional<Shape> readShape(const nlohmann::json& entry, double scale, std::string& problem);
