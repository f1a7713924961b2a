#pragma once

#include "engine/res/Texture.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Nine-slice insets in pixels from each edge of a sprite's rectangle. The
// corners keep their size when the sprite is stretched; the edges stretch
// along one axis and the centre along both.
struct SpriteBorder {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;

    bool isZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    bool operator==(const SpriteBorder&) const = default;
};

// A named rectangle of a texture, with an optional nine-slice border.
class Sprite {
public:
    Sprite(std::string name, std::shared_ptr<const Texture> texture, PixelRect rect,
           SpriteBorder border = {});

    const std::string& name() const { return m_name; }
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }
    const PixelRect& rect() const { return m_rect; }
    const SpriteBorder& border() const { return m_border; }
    bool hasBorder() const { return !m_border.isZero(); }

    // The rectangle's size in pixels, which is also its natural size in UI units.
    int width() const { return m_rect.width; }
    int height() const { return m_rect.height; }

    // Texture coordinates of the rectangle, 0..1, with v = 0 at the texture's
    // top row (the pixel order), so (uMin, vMin) is the top-left corner.
    float uMin() const;
    float vMin() const;
    float uMax() const;
    float vMax() const;

    // The RGBA bytes of every pixel inside the borders when they are all the
    // same (a panel's plain middle, a frame's empty one); none otherwise. A
    // sliced image draws such a middle as a plain quad: stretching a texture
    // costs the software rasteriser far more than filling.
    std::optional<std::array<uint8_t, 4>> uniformCenter() const;

private:
    std::string m_name;
    std::shared_ptr<const Texture> m_texture;
    PixelRect m_rect;
    SpriteBorder m_border;
    // The middle as found for the texture's version one below this (0: not looked at).
    mutable uint64_t m_centerSeenAt = 0;
    mutable std::optional<std::array<uint8_t, 4>> m_center;
};

// Sprites packed into one texture, found by name.
class SpriteAtlas {
public:
    SpriteAtlas(std::string name, std::shared_ptr<const Texture> texture);

    const std::string& name() const { return m_name; }
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }

    // Adds a sprite over `rect` of the atlas texture; an existing sprite of the
    // same name is replaced.
    void addSprite(std::string name, PixelRect rect, SpriteBorder border = {});

    // The sprite of this name; null, with an error line naming the atlas and
    // the sprite, when there is none.
    std::shared_ptr<const Sprite> getSprite(std::string_view name) const;
    // The same without the error line, for callers that expect a miss.
    std::shared_ptr<const Sprite> findSprite(std::string_view name) const;
    // Sprite names in alphabetical order.
    std::vector<std::string> spriteNames() const;
    size_t spriteCount() const { return m_sprites.size(); }

private:
    std::string m_name;
    std::shared_ptr<const Texture> m_texture;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_sprites;
};
