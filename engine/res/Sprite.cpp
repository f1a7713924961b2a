/*
 * Maps a sprite's pixel rectangle to texture coordinates, finds out whether its middle is one flat
 * colour, and keeps an atlas's sprites by name. The flat colour is found by scanning the pixels
 * once and is remembered until the texture's version changes. Sprites of an atlas share its
 * texture, and getSprite() is findSprite() with an error line on a miss.
 */
#include "engine/res/Sprite.h"

#include "engine/core/Log.h"

#include <algorithm>

Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, PixelRect rect, SpriteBorder border)
    : m_name(std::move(name))
    , m_texture(std::move(texture))
    , m_rect(rect)
    , m_border(border) {}

std::optional<std::array<uint8_t, 4>> Sprite::uniformCenter() const {
    if (!m_texture)
        return std::nullopt;
    // Versions start at 1 and the field at 0, so the first call always scans. A scan at version 1
    // stores 2; after setPixels() the version is 2, 3 no longer matches, and the middle is scanned
    // again.
    if (m_centerSeenAt == m_texture->version() + 1)
        return m_center;
    // Both fields are set before the early returns below, so that "no uniform middle" is
    // remembered as well and not scanned for on each call.
    m_centerSeenAt = m_texture->version() + 1;
    m_center.reset();
    const int left = m_rect.x + m_border.left;
    // `right` and `bottom` are one past the last pixel: x 10, width 20 and insets of 4 give
    // columns 14 to 25, with `right` at 26.
    const int right = m_rect.x + m_rect.width - m_border.right;
    const int top = m_rect.y + m_border.top;
    const int bottom = m_rect.y + m_rect.height - m_border.bottom;
    const std::vector<uint8_t>& pixels = m_texture->pixels();
    const int width = m_texture->width();
    // The constructor accepts any rectangle, so this keeps at() from reading outside the pixels.
    // It also turns away a middle of no width or height.
    if (left >= right || top >= bottom || left < 0 || top < 0 || right > width ||
        bottom > m_texture->height() ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(m_texture->height()) * 4)
        return std::nullopt;
    auto at = [&](int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; };
    const uint8_t* first = at(left, top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!std::equal(first, first + 4, at(x, y)))
                return std::nullopt;
    m_center = std::array<uint8_t, 4>{first[0], first[1], first[2], first[3]};
    return m_center;
}

float Sprite::uMin() const {
    // Without a usable texture the four coordinates fall back to 0 and 1, the whole texture, and
    // nothing is divided by zero.
    return m_texture && m_texture->width() > 0 ? float(m_rect.x) / float(m_texture->width()) : 0.0f;
}

float Sprite::vMin() const {
    return m_texture && m_texture->height() > 0 ? float(m_rect.y) / float(m_texture->height()) : 0.0f;
}

float Sprite::uMax() const {
    return m_texture && m_texture->width() > 0 ? float(m_rect.x + m_rect.width) / float(m_texture->width())
                                               : 1.0f;
}

float Sprite::vMax() const {
    return m_texture && m_texture->height() > 0 ? float(m_rect.y + m_rect.height) / float(m_texture->height())
                                                : 1.0f;
}

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<const Texture> texture)
    : m_name(std::move(name))
    , m_texture(std::move(texture)) {}

void SpriteAtlas::addSprite(std::string name, PixelRect rect, SpriteBorder border) {
    // The sprite copies `name` before the next line moves it into the map. A replaced sprite stays
    // alive for those who still hold it.
    auto sprite = std::make_shared<const Sprite>(name, m_texture, rect, border);
    m_sprites.insert_or_assign(std::move(name), std::move(sprite));
}

std::shared_ptr<const Sprite> SpriteAtlas::getSprite(std::string_view name) const {
    auto sprite = findSprite(name);
    if (!sprite)
        Debug::LogError("Sprite atlas \"" + m_name + "\" has no sprite \"" + std::string(name) + "\"");
    return sprite;
}

std::shared_ptr<const Sprite> SpriteAtlas::findSprite(std::string_view name) const {
    const auto found = m_sprites.find(name);
    return found == m_sprites.end() ? nullptr : found->second;
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> names;
    names.reserve(m_sprites.size());
    for (const auto& [name, sprite] : m_sprites)
        names.push_back(name);
    return names;
}
