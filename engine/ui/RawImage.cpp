/*
 * Draws a texture, or the part of it chosen in texture fractions, as one coloured rectangle over
 * the node's own, marking its vertices dirty only when a setter changes something.
 */
#include "engine/ui/RawImage.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/res/Texture.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/RectTransform.h"

VELNOR_COMPONENT(RawImage, inherits<Graphic>(), field("texture", &RawImage::texture, &RawImage::setTexture),
                 field("uvRect", &RawImage::uvRect, &RawImage::setUvRect));

void RawImage::setTexture(std::shared_ptr<const Texture> texture) {
    if (texture == m_texture)
        return;
    m_texture = std::move(texture);
    setVerticesDirty();
}

void RawImage::setUvRect(const Rect& uvRect) {
    if (uvRect == m_uvRect)
        return;
    m_uvRect = uvRect;
    setVerticesDirty();
}

void RawImage::populate(DrawContext& context) {
    // Flips y: a uvRect with y 0.5 and height 0.5 gives v from 0 to 0.5.
    const UvBox uv{m_uvRect.xMin(), 1 - m_uvRect.yMax(), m_uvRect.xMax(), 1 - m_uvRect.yMin()};
    context.addRect(m_texture.get(), context.rect().rect(), color(), uv);
}
