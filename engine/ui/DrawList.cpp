/*
 * Collects a frame's quads in one vertex array and groups them into batches as they arrive. A
 * batch holds only its start and length in that array, so reset empties both together. A new clip
 * or a cut takes effect with the next quad, which opens the batch.
 */
#include "engine/ui/DrawList.h"

#include <algorithm>

ClipRect ClipRect::intersection(const ClipRect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int rightEdge = std::min(right(), other.right());
    const int bottomEdge = std::min(bottom(), other.bottom());
    // Rectangles that do not meet get a size of 0, not a negative one: x ranges 0..10 and 20..30
    // give left 20, right edge 10, width 0.
    return {left, top, std::max(rightEdge - left, 0), std::max(bottomEdge - top, 0)};
}

ClipRect ClipRect::bounding(const ClipRect& other) const {
    if (empty())
        return other;
    if (other.empty())
        return *this;
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    return {left, top, std::max(right(), other.right()) - left, std::max(bottom(), other.bottom()) - top};
}

void DrawList::reset(int width, int height) {
    m_width = width;
    m_height = height;
    m_clip = {0, 0, width, height};
    m_vertices.clear();
    m_batches.clear();
    m_cutPending = false;
}

size_t DrawList::cut() {
    // Only a flag is set, so a cut with no quad after it leaves no empty batch.
    m_cutPending = true;
    return m_batches.size();
}

void DrawList::addQuad(const Texture* texture, const DrawVertex& topLeft, const DrawVertex& topRight,
                       const DrawVertex& bottomRight, const DrawVertex& bottomLeft) {
    if (m_cutPending || m_batches.empty() || m_batches.back().texture != texture ||
        m_batches.back().clip != m_clip)
        m_batches.push_back({texture, m_clip, static_cast<uint32_t>(m_vertices.size()), 0});
    m_cutPending = false;
    m_vertices.push_back(topLeft);
    m_vertices.push_back(topRight);
    m_vertices.push_back(bottomRight);
    m_vertices.push_back(bottomLeft);
    m_batches.back().vertexCount += 4;
}
