/*
 * Holds a picture's pixels with a version number and a short log of partial writes, so that a
 * renderer can upload only what changed. Replacing all pixels restarts the log, while a partial
 * write appends its area to it. changedSince joins the logged areas newer than the version the
 * caller holds.
 */
#include "engine/res/Texture.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

namespace {

std::atomic<uint64_t> s_nextTextureId{1};
// Writes remembered for changedSince; a renderer that missed more uploads all of the texture.
constexpr size_t kMostWrites = 16;

} // namespace

PixelRect PixelRect::bounding(const PixelRect& other) const {
    if (other.empty())
        return *this;
    if (empty())
        return other;
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    const int right = std::max(x + width, other.x + other.width);
    const int bottom = std::max(y + height, other.y + other.height);
    return {left, top, right - left, bottom - top};
}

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
    m_keptSince = m_version;
    m_writes.clear();
    // The emptied log starts at this version, so a caller holding an older one is told to take the
    // whole texture.
    m_writesFrom = m_version;
}

void Texture::writeUnused(const PixelRect& area, const uint8_t* source, size_t pitch) {
    assert(area.x >= 0 && area.y >= 0 && area.x + area.width <= m_width && area.y + area.height <= m_height);
    if (area.empty())
        return;
    const size_t rowBytes = static_cast<size_t>(area.width) * 4;
    for (int row = 0; row < area.height; ++row)
        std::memcpy(&m_pixels[(static_cast<size_t>(area.y + row) * m_width + area.x) * 4],
                    source + row * pitch, rowBytes);
    ++m_version;
    m_writes.push_back({m_version, area});
    // The dropped entry's version becomes the start of the log. After 17 writes on top of version
    // 1 it holds versions 3 to 18: changedSince(2) can still join the later areas, while
    // changedSince(1) gives the whole texture.
    if (m_writes.size() > kMostWrites) {
        m_writesFrom = m_writes.front().version;
        m_writes.erase(m_writes.begin());
    }
}

PixelRect Texture::changedSince(uint64_t version) const {
    if (version < m_writesFrom)
        return {0, 0, m_width, m_height};
    PixelRect changed;
    for (const Write& write : m_writes)
        if (write.version > version)
            changed = changed.bounding(write.area);
    return changed;
}
