#include "engine/ui/DrawContext.h"

#include "engine/ui/RectTransform.h"

#include <cmath>

namespace {
uint8_t toByte(float channel) {
    const float clamped = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    return static_cast<uint8_t>(std::lround(clamped * 255));
}
} // namespace

DrawContext::DrawContext(DrawList& list, GlyphAtlas& glyphs, float pixelsPerUnit)
    : m_list(list)
    , m_glyphs(glyphs)
    , m_pixelsPerUnit(pixelsPerUnit) {}

Vec2 DrawContext::localToPixels(Vec2 local) const {
    return worldToPixels(m_rect->localToWorld(local));
}

DrawVertex DrawContext::vertex(Vec2 pixels, const Color& color, float u, float v) const {
    return {pixels.x, pixels.y, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a * m_alpha),
            u,        v};
}

void DrawContext::addRect(const Texture* texture, const Rect& local, const Color& color, const UvBox& uv) {
    const Vec2 topLeft = localToPixels({local.xMin(), local.yMax()});
    const Vec2 topRight = localToPixels({local.xMax(), local.yMax()});
    const Vec2 bottomRight = localToPixels({local.xMax(), local.yMin()});
    const Vec2 bottomLeft = localToPixels({local.xMin(), local.yMin()});
    m_list.addQuad(texture, vertex(topLeft, color, uv.uMin, uv.vMin),
                   vertex(topRight, color, uv.uMax, uv.vMin), vertex(bottomRight, color, uv.uMax, uv.vMax),
                   vertex(bottomLeft, color, uv.uMin, uv.vMax));
}
