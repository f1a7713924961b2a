#pragma once

#include "engine/ui/DrawList.h"
#include "engine/ui/Geometry.h"

class GlyphAtlas;
class RectTransform;
class Texture;

// Texture coordinates of a quad: (uMin, vMin) at its top-left corner and
// (uMax, vMax) at its bottom-right, v = 0 at the texture's top row.
struct UvBox {
    float uMin = 0;
    float vMin = 0;
    float uMax = 1;
    float vMax = 1;
};

// What a graphic needs while it emits its quads: the list, the glyph atlas,
// the canvas scale, and its own rectangle and group opacity. The tree walk sets
// the graphic's part before each graphic.
class DrawContext {
public:
    DrawContext(DrawList& list, GlyphAtlas& glyphs, float pixelsPerUnit);

    DrawList& list() const { return m_list; }
    GlyphAtlas& glyphs() const { return m_glyphs; }
    // Screen pixels per canvas unit.
    float pixelsPerUnit() const { return m_pixelsPerUnit; }

    void setGraphic(const RectTransform& rect, float alpha) {
        m_rect = &rect;
        m_alpha = alpha;
    }
    const RectTransform& rect() const { return *m_rect; }
    // The product of the opacities of the canvas groups above the graphic.
    float alpha() const { return m_alpha; }

    // World (canvas units, y up) to screen pixels (y down).
    Vec2 worldToPixels(Vec2 world) const {
        return {world.x * m_pixelsPerUnit, static_cast<float>(m_list.height()) - world.y * m_pixelsPerUnit};
    }
    // A point of the graphic's local space to screen pixels.
    Vec2 localToPixels(Vec2 local) const;
    // The colour as vertex bytes, its alpha multiplied by the group opacity.
    DrawVertex vertex(Vec2 pixels, const Color& color, float u, float v) const;

    // Adds a rectangle of the graphic's local space as one quad.
    void addRect(const Texture* texture, const Rect& local, const Color& color, const UvBox& uv = {});

private:
    DrawList& m_list;
    GlyphAtlas& m_glyphs;
    float m_pixelsPerUnit;
    const RectTransform* m_rect = nullptr;
    float m_alpha = 1;
};
