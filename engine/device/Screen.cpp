/*
 * Keeps the display's size and density, comparing sizes after clamping so that only real changes
 * count.
 */
#include "engine/device/Screen.h"

#include <algorithm>

void Screen::setSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == s_width && height == s_height)
        return;
    s_width = width;
    s_height = height;
    ++s_version;
}

void Screen::setDpi(float dpi) {
    s_dpi = dpi > 0 ? dpi : 160;
}
