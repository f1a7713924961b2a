#pragma once

#include "engine/device/DeviceResult.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// A rendered picture in memory: RGBA, 8 bits per channel, rows from the top
// down. Camera image effects read one and draw into another.
class Picture {
public:
    struct Rgba {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba&) const = default;
    };

    Picture() = default;
    Picture(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    // Resizes to width x height, clearing to transparent black when the size changes.
    void resize(int width, int height);

    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba colour);
    uint8_t* data() { return m_pixels.data(); }
    const uint8_t* data() const { return m_pixels.data(); }
    size_t byteSize() const { return m_pixels.size(); }

    // Writes the picture as a PNG file.
    DeviceStatus savePng(const std::filesystem::path& file) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
