#pragma once

#include "engine/ui/Graphic.h"

#include <memory>

class Texture;

// A whole texture (or the part given by uvRect) stretched over the rectangle.
class RawImage : public Graphic {
public:
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }
    void setTexture(std::shared_ptr<const Texture> texture);

    // The part of the texture shown, in texture fractions with y up from the
    // bottom row: (0, 0, 1, 1) is the whole texture.
    const Rect& uvRect() const { return m_uvRect; }
    void setUvRect(const Rect& uvRect);

    void populate(DrawContext& context) override;

private:
    std::shared_ptr<const Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};
