#pragma once

#include "engine/ui/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class Node;
class RectTransform;

// What the drawing walk measured of a UI node's subtree: the world box of its
// live graphics (their rectangles and draw bounds), so that the drawing and
// hit-testing walks can pass over a subtree that lies wholly outside a mask,
// the picture or the point. Every visible change on a node stamps it and its
// ancestors (UiVersion::bump(node)); a box measured before the last stamp is
// not used. A box stays good while ancestors only move the subtree: it is
// kept with the node's world corners, and shifted by how far they moved.
class SubtreeBounds {
public:
    struct Extent {
        Rect box;
        bool any = false;
        // Live graphics in the subtree.
        size_t graphics = 0;
        // A canvas on a node of the subtree: its points are in that canvas's units.
        bool canvas = false;

        void add(const Rect& rect);
        void add(const Extent& other);
    };

    // Marks the subtree as changed at this UI version.
    void stamp(uint64_t version) { m_changed = version; }

    // The subtree as measured, moved to where `rect` (the node's own) is now;
    // none when something in it changed since, or the node was scaled,
    // turned or resized.
    std::optional<Extent> current(const RectTransform& rect) const;
    // Keeps what a walk that began at UI version `version` found.
    void measured(const RectTransform& rect, const Extent& extent, uint64_t version);

    // The UI version of the last visible change on the node or below it.
    uint64_t changedAt() const { return m_changed; }

    // Whether the drawing walk left the subtree out of the last picture.
    bool skipped = false;

private:
    uint64_t m_changed = 1;
    uint64_t m_measured = 0;
    // The rectangle's version (RectTransform::version) when measured.
    uint64_t m_placedAt = 0;
    std::array<Vec2, 4> m_corners{};
    Extent m_extent;
};
