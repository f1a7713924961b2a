/*
 * Keeps a subtree's measured box usable while the subtree only moves. measured stores a walk's
 * result with the node's world corners; current hands it back, shifted by the distance moved, or
 * returns nothing if a later stamp or a changed shape means the caller must measure again.
 */
#include "engine/ui/SubtreeBounds.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {
// World units two measures of the same corner may differ by after a move.
constexpr float kCornerSlack = 1e-3f;

bool sameShape(const std::array<Vec2, 4>& a, const std::array<Vec2, 4>& b) {
    // Comparing edges from corner 0 leaves out any common shift, so a pure move passes.
    for (size_t i = 1; i < 4; ++i) {
        const Vec2 edgeA = a[i] - a[0];
        const Vec2 edgeB = b[i] - b[0];
        if (std::fabs(edgeA.x - edgeB.x) > kCornerSlack || std::fabs(edgeA.y - edgeB.y) > kCornerSlack)
            return false;
    }
    return true;
}
} // namespace

void SubtreeBounds::Extent::add(const Rect& rect) {
    box = any ? Rect::fromMinMax({std::min(box.xMin(), rect.xMin()), std::min(box.yMin(), rect.yMin())},
                                 {std::max(box.xMax(), rect.xMax()), std::max(box.yMax(), rect.yMax())})
              : rect;
    any = true;
}

void SubtreeBounds::Extent::add(const Extent& other) {
    if (other.any)
        add(other.box);
    graphics += other.graphics;
    canvas = canvas || other.canvas;
}

std::optional<SubtreeBounds::Extent> SubtreeBounds::current(const RectTransform& rect) const {
    if (m_measured < m_changed)
        return std::nullopt;
    Vec2 shift;
    // Placed as when measured: the corners need not be worked out again.
    if (rect.version() != m_placedAt) {
        const std::array<Vec2, 4> corners = rect.worldCorners();
        if (!sameShape(corners, m_corners))
            return std::nullopt;
        shift = corners[0] - m_corners[0];
    }
    Extent moved = m_extent;
    // Widened because sameShape accepts corners that are off by up to the slack.
    moved.box = {moved.box.x + shift.x - kCornerSlack, moved.box.y + shift.y - kCornerSlack,
                 moved.box.width + 2 * kCornerSlack, moved.box.height + 2 * kCornerSlack};
    return moved;
}

void SubtreeBounds::measured(const RectTransform& rect, const Extent& extent, uint64_t version) {
    // This is the version at which the walk began, so a change stamped with a higher one during
    // the walk makes the result stale.
    m_measured = version;
    m_placedAt = rect.version();
    m_corners = rect.worldCorners();
    m_extent = extent;
}
