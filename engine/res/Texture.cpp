/*
 * Gives each texture an id from a process-wide atomic counter and raises its version when its
 * pixels are replaced, so that id and version together tell one state of the pixels.
 */
#include "engine/res/Texture.h"

#include <atomic>
#include <cassert>

namespace {

std::atomic<uint64_t> s_nextTextureId{1};

} // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> pixels, std::string name)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::move(pixels))
    , m_name(std::move(name))
    , m_id(s_nextTextureId++) {
    assert(width >= 0 && height >= 0 && m_pixels.size() == size_t(width) * size_t(height) * 4);
}

void Texture::setPixels(std::vector<uint8_t> pixels) {
    assert(pixels.size() == m_pixels.size());
    m_pixels = std::move(pixels);
    ++m_version;
}
