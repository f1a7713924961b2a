#pragma once

#include <cstdint>

// The size of the picture the application draws into, in pixels. The window
// or the headless host sets it; tests set it directly.
class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    // Dots per inch of the display; 160 when the host does not know it.
    static float dpi() { return s_dpi; }

    // Sizes below one pixel are clamped to one.
    static void setSize(int width, int height);
    static void setDpi(float dpi);
    // Bumped by every change of the size, so that readers can see a resize.
    static uint64_t version() { return s_version; }

private:
    static inline int s_width = 1080;
    static inline int s_height = 1920;
    static inline float s_dpi = 160;
    static inline uint64_t s_version = 1;
};
