#include "engine/res/Sprite.h"

#include "engine/core/Log.h"

Sprite::Sprite(std::string name, std::shared_ptr<const Texture> texture, PixelRect rect, SpriteBorder border)
    : m_name(std::move(name))
    , m_texture(std::move(texture))
    , m_rect(rect)
    , m_border(border) {}

float Sprite::uMin() const {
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
