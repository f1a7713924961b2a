#include "engine/ui/DrawContext.h"

#include "engine/ui/RectTransform.h"

#include <cmath>

namespace {
// Rounded half away from zero, as std::lround would, without its call: every
// vertex of every frame's list takes four. A NaN channel is 0.
uint8_t toByte(float channel) {
    const float scaled = (channel > 0 ? (channel < 1 ? channel : 1) : 0) * 255;
    const int whole = static_cast<int>(scaled);
    return static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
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

// Axis-aligned rectangles are snapped to whole pixels: edges that touch (the
// cells of a sliced image, stacked panels) then meet exactly instead of leaving
// a hairline where the rasteriser rounds two fractional edges apart.
void DrawContext::addRect(const Texture* texture, const Rect& local, const Color& color, const UvBox& uv) {
    const bool snap = m_rect->axisAlignedInWorld();
    const auto corner = [&](Vec2 point) {
        const Vec2 pixels = localToPixels(point);
        return snap ? Vec2{std::round(pixels.x), std::round(pixels.y)} : pixels;
    };
    const Vec2 topLeft = corner({local.xMin(), local.yMax()});
    const Vec2 topRight = corner({local.xMax(), local.yMax()});
    const Vec2 bottomRight = corner({local.xMax(), local.yMin()});
    const Vec2 bottomLeft = corner({local.xMin(), local.yMin()});
    m_list.addQuad(texture, vertex(topLeft, color, uv.uMin, uv.vMin),
                   vertex(topRight, color, uv.uMax, uv.vMin), vertex(bottomRight, color, uv.uMax, uv.vMax),
                   vertex(bottomLeft, color, uv.uMin, uv.vMax));
}
