/*
 * Manages a tightly packed pixel buffer with no padding between rows, which resizing, pixel access
 * and PNG writing all rely on.
 */
#include "engine/render/Picture.h"

#include "engine/res/ImageFile.h"

#include <cassert>

Picture::Picture(int width, int height) {
    resize(width, height);
}

void Picture::resize(int width, int height) {
    // A call with the same size keeps the old pixels, so it cannot serve as a clear.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
}

Picture::Rgba Picture::pixel(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Picture::setPixel(int x, int y, Rgba colour) {
    assert(x >= 0 && y >= 0 && x < m_width && y < m_height);
    uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

DeviceStatus Picture::savePng(const std::filesystem::path& file) const {
    if (empty())
        return DeviceError{"cannot write an empty picture to " + file.string()};
    return ImageFile::savePng(file, m_width, m_height, m_pixels);
}
