#pragma once

#include "engine/ui/Geometry.h"

#include <algorithm>
#include <cmath>

// The contrast ratio of two opaque colours, 1 to 21, as readability
// guidelines measure it.
inline double contrast(const Color& a, const Color& b) {
    const auto luminance = [](const Color& c) {
        const auto channel = [](float v) {
            return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
