#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Texture;

// A vertex in screen pixels (top-left origin, y down) with a colour and
// texture coordinates (v = 0 at the texture's top row). The layout matches the
// vertex of SDL's geometry renderer, so a renderer can hand arrays over as they are.
struct DrawVertex {
    float x = 0;
    float y = 0;
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    float u = 0;
    float v = 0;
};

// A rectangle of whole screen pixels, top-left origin.
struct ClipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    ClipRect intersection(const ClipRect& other) const;
    // The least rectangle holding both; an empty one adds nothing.
    ClipRect bounding(const ClipRect& other) const;
    bool contains(const ClipRect& inner) const {
        return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
    }
    // Whether any part of the box from (left, top) to (right, bottom) lies inside.
    bool overlaps(float left, float top, float right, float bottom) const {
        return left < static_cast<float>(x + width) && right > static_cast<float>(x) &&
               top < static_cast<float>(y + height) && bottom > static_cast<float>(y);
    }
    bool operator==(const ClipRect&) const = default;
};

// A run of consecutive quads drawn with one texture under one clip rectangle.
// Each quad is four vertices: top-left, top-right, bottom-right, bottom-left.
struct DrawBatch {
    // Null for untextured quads, which show their vertex colours.
    const Texture* texture = nullptr;
    ClipRect clip;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// What the UI tree draws in one frame, in tree order: quads with textures,
// colours and clip rectangles. Quads that follow one another with the same
// texture and clip share a batch.
class DrawList {
public:
    // Empties the list for a picture of this size; the clip becomes the whole picture.
    void reset(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    const ClipRect& clip() const { return m_clip; }
    void setClip(const ClipRect& clip) { m_clip = clip; }

    void addQuad(const Texture* texture, const DrawVertex& topLeft, const DrawVertex& topRight,
                 const DrawVertex& bottomRight, const DrawVertex& bottomLeft);

    // Ends the current batch, so that what follows starts a new one, and
    // returns the number of batches before the cut: a renderer can draw up to
    // there, process the picture, and go on.
    size_t cut();

    const std::vector<DrawVertex>& vertices() const { return m_vertices; }
    const std::vector<DrawBatch>& batches() const { return m_batches; }
    size_t quadCount() const { return m_vertices.size() / 4; }

private:
    int m_width = 0;
    int m_height = 0;
    ClipRect m_clip;
    std::vector<DrawVertex> m_vertices;
    std::vector<DrawBatch> m_batches;
    bool m_cutPending = false;
};
