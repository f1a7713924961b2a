#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/SubtreeBounds.h"
#include "engine/ui/UiKind.h"

#include <array>
#include <cstdint>

class Node;

enum class Edge { Left, Right, Top, Bottom };
enum class Axis { Horizontal, Vertical };

// The placement of a UI node inside its parent's rectangle. Y points up.
//
// The anchors are fractions of the parent rectangle; the rectangle's size is the
// anchors' span plus sizeDelta, and anchoredPosition places the pivot relative to
// the anchor reference point (the anchors interpolated by the pivot). rect() is
// in local space, whose origin is the pivot. World space is canvas units with the
// origin at the canvas's bottom-left corner.
//
// Placement is cached and checked lazily: a change costs the same however
// many nodes lie below, and a node recomputes its rectangle only when its
// parent's rectangle changed, its world placement only when its parent's
// placement did. So moving a scroll view's content leaves the rectangles of
// everything in it as they were. A UI node whose parent has no RectTransform
// is placed as a root: its parent rectangle is an empty one at the world
// origin.
class RectTransform final : public Component {
public:
    static constexpr uint8_t uiKind = UiKind::Rect;

    RectTransform() { addKindBits(uiKind); }
    ~RectTransform() override;

    // The node's RectTransform; null for nodes that are not UI nodes.
    static RectTransform* of(const Node* node);
    bool placesNode() const override { return true; }
    // The RectTransform of the node's parent, if that is a UI node.
    RectTransform* parentRect() const;

    Vec2 anchorMin() const { return m_anchorMin; }
    void setAnchorMin(Vec2 value);
    Vec2 anchorMax() const { return m_anchorMax; }
    void setAnchorMax(Vec2 value);
    // Both anchors in one change.
    void setAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return m_pivot; }
    void setPivot(Vec2 value);
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    void setAnchoredPosition(Vec2 value);
    Vec2 sizeDelta() const { return m_sizeDelta; }
    void setSizeDelta(Vec2 value);

    // The lower-left corner relative to the lower-left anchor, and the
    // upper-right corner relative to the upper-right anchor.
    Vec2 offsetMin() const;
    void setOffsetMin(Vec2 value);
    Vec2 offsetMax() const;
    void setOffsetMax(Vec2 value);

    // Anchors the node to one edge of its parent (on that axis), `inset` units
    // in from it, with the given size.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Gives the rectangle this size on one axis, keeping anchors and pivot.
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space: (-pivot * size, size).
    Rect rect() const;
    Vec2 size() const { return rect().size(); }

    // The pivot's position in the parent's local space. Setting it moves the
    // anchored position so that the pivot lands there.
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 value);
    Vec2 localScale() const { return m_localScale; }
    void setLocalScale(Vec2 value);
    // Degrees, counter-clockwise, about the pivot.
    float localRotation() const { return m_localRotationDegrees; }
    void setLocalRotation(float degrees);

    // The pivot in world space.
    Vec2 worldPosition() const;
    void setWorldPosition(Vec2 value);
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> worldCorners() const;
    std::array<Vec2, 4> localCorners() const;
    // The axis-aligned bounds of the world corners.
    Rect worldRect() const;
    // The product of the scales from the root down (rotations ignored).
    Vec2 lossyScale() const;
    // True when no rotation up the tree turns this rectangle, so that its world
    // corners form an axis-aligned box.
    bool axisAlignedInWorld() const;

    // Points between this node's local space (origin at the pivot) and world space.
    Vec2 localToWorld(Vec2 local) const;
    Vec2 worldToLocal(Vec2 world) const;

    // Changes whenever this rectangle's size or world placement may have
    // changed, whether through its own values or an ancestor's.
    uint64_t version() const;

    // The process-wide count of visible UI changes (UiVersion), which every
    // change of any RectTransform bumps.
    static uint64_t globalVersion();

    // What the drawing walk measured of this node's subtree.
    SubtreeBounds& subtreeBounds() const { return m_subtreeBounds; }

    // Whether a layout controller on this node hears of changes on it and below.
    bool watchedByLayout() const { return m_layoutWatchers > 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnTransformChildrenChanged() override;

private:
    // A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine then(const Affine& parent) const;
        Affine inverse() const;
    };

    enum class Change { Size, Place };
    // Every change of the node's values; one that may alter the size also
    // tells layout, whose controllers below may stretch with it.
    void changed(Change change = Change::Size);
    // Bring the rectangle (and the local position), and the world placement,
    // up to date with this node's values and its ancestors'.
    void ensureLocal() const;
    void ensureWorld() const;
    Rect parentRectOrEmpty() const;
    Vec2 anchorReference(const Rect& parentRect) const;

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0, 0};
    Vec2 m_sizeDelta{100, 100};
    Vec2 m_localScale{1, 1};
    float m_localRotationDegrees = 0;

    // Caches. A cache checked in the current layout epoch (bumped by every
    // change of any RectTransform) is valid; an older one is valid while the
    // node's own values and the parent's versions it was made from hold.
    mutable uint64_t m_localEpoch = 0;
    mutable uint64_t m_worldEpoch = 0;
    mutable bool m_localDirty = true;
    mutable bool m_worldDirty = true;
    mutable const RectTransform* m_madeUnder = nullptr;
    mutable uint64_t m_madeUnderShape = 0;
    mutable uint64_t m_madeUnderVersion = 0;
    mutable Rect m_rect;
    mutable Vec2 m_localPosition;
    mutable Affine m_localToWorld;
    mutable Vec2 m_lossyScale{1, 1};
    // Bumped (from one process-wide sequence) when the rectangle changes, and
    // when the rectangle or the world placement changes.
    mutable uint64_t m_shapeVersion = 0;
    mutable uint64_t m_version = 1;
    mutable SubtreeBounds m_subtreeBounds;

    // Kept by LayoutRebuilder: the watched controllers on this node, and
    // whether the node waits in its lists of changes and of resizes.
    friend class LayoutRebuilder;
    int m_layoutWatchers = 0;
    bool m_layoutChangeNoted = false;
    bool m_layoutResizeNoted = false;
};
