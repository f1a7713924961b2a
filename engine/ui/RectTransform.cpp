/*
 * Places a UI node from anchors, pivot, size and position relative to its parent's rectangle, and
 * works out its local rectangle and world transform on demand. Setters only store the value,
 * report the change and start a new epoch. The next getter runs ensureLocal or ensureWorld, which
 * bring the ancestors up to date first and recompute only where the node's own values or the
 * parent's version changed. The epoch and version counters are shared by all instances without
 * locking, so even const getters, which fill caches, belong on one thread.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiVersion.h"

#include <cmath>
#include <numbers>

VELNOR_COMPONENT(RectTransform, field("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin),
                 field("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax),
                 field("pivot", &RectTransform::pivot, &RectTransform::setPivot),
                 field("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta),
                 field("anchoredPosition", &RectTransform::anchoredPosition,
                       &RectTransform::setAnchoredPosition),
                 field("offsetMin", &RectTransform::setOffsetMin),
                 field("offsetMax", &RectTransform::setOffsetMax),
                 field("localScale", &RectTransform::localScale, &RectTransform::setLocalScale),
                 field("localRotation", &RectTransform::localRotation, &RectTransform::setLocalRotation));

namespace {
constexpr Vec2 vec(float v) {
    return {v, v};
}

// Every change of any RectTransform starts a new epoch; a cache checked in the
// current one needs no look at its ancestors.
uint64_t s_epoch = 1;
// Versions come from one sequence, so that a version seen under one parent
// never matches one of another.
uint64_t s_lastVersion = 1;

// The first version handed out is 2, which leaves 0 free to mean no parent or not worked out yet.
uint64_t nextVersion() {
    return ++s_lastVersion;
}
} // namespace

RectTransform::~RectTransform() {
    // Children may have cached this object as their parent; the new epoch makes them look up their
    // parent again before using that pointer.
    ++s_epoch;
}

// Applies this transform first and `p` second. A move by (10, 0) followed by a scale of 2 gives tx
// = 20.
RectTransform::Affine RectTransform::Affine::then(const Affine& p) const {
    return {p.a * a + p.c * b, p.b * a + p.d * b,          p.a * c + p.c * d,
            p.b * c + p.d * d, p.a * tx + p.c * ty + p.tx, p.b * tx + p.d * ty + p.ty};
}

RectTransform::Affine RectTransform::Affine::inverse() const {
    const float det = a * d - b * c;
    // A scale of 0 on either axis ends here. The all-zero result maps every world point to the
    // local origin and avoids dividing by zero.
    if (det == 0)
        return {0, 0, 0, 0, 0, 0};
    const float inv = 1 / det;
    const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

RectTransform* RectTransform::of(const Node* node) {
    // Only RectTransform places nodes.
    return node ? static_cast<RectTransform*>(node->placement()) : nullptr;
}

RectTransform* RectTransform::parentRect() const {
    return of(node()->parent());
}

void RectTransform::setAnchorMin(Vec2 value) {
    if (value == m_anchorMin)
        return;
    m_anchorMin = value;
    changed();
}

void RectTransform::setAnchorMax(Vec2 value) {
    if (value == m_anchorMax)
        return;
    m_anchorMax = value;
    changed();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    if (min == m_anchorMin && max == m_anchorMax)
        return;
    m_anchorMin = min;
    m_anchorMax = max;
    changed();
}

void RectTransform::setPivot(Vec2 value) {
    if (value == m_pivot)
        return;
    m_pivot = value;
    // The pivot shifts the rectangle but does not enter its size, so Place is enough and
    // noteResized is not called.
    changed(Change::Place);
}

void RectTransform::setAnchoredPosition(Vec2 value) {
    if (value == m_anchoredPosition)
        return;
    m_anchoredPosition = value;
    changed(Change::Place);
}

void RectTransform::setSizeDelta(Vec2 value) {
    if (value == m_sizeDelta)
        return;
    m_sizeDelta = value;
    changed();
}

// The rectangle's low corner measured from the low anchor corner, before scale and rotation.
Vec2 RectTransform::offsetMin() const {
    return m_anchoredPosition - m_sizeDelta * m_pivot;
}

// Moves the low corner and keeps the high one. On one axis with pivot 0.5, size delta 100 and
// position 0, the offset is -50; setting -30 gives shift 20, size delta 80 and position 10, so the
// high offset is still 50.
void RectTransform::setOffsetMin(Vec2 value) {
    const Vec2 shift = value - offsetMin();
    if (shift == Vec2::zero())
        return;
    m_sizeDelta -= shift;
    m_anchoredPosition += shift * (vec(1) - m_pivot);
    changed();
}

Vec2 RectTransform::offsetMax() const {
    return m_anchoredPosition + m_sizeDelta * (vec(1) - m_pivot);
}

// The mirror case, keeping the low corner: from the same start, setting 70 gives size delta 120
// and position 10, and the low offset stays -50.
void RectTransform::setOffsetMax(Vec2 value) {
    const Vec2 shift = value - offsetMax();
    if (shift == Vec2::zero())
        return;
    m_sizeDelta += shift;
    m_anchoredPosition += shift * m_pivot;
    changed();
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool farEdge = edge == Edge::Top || edge == Edge::Right;
    const float anchor = farEdge ? 1.0f : 0.0f;
    // Works on copies so that a call that changes nothing starts no epoch, and one that changes
    // several values reports once.
    Vec2 anchorMin = m_anchorMin, anchorMax = m_anchorMax, sizeDelta = m_sizeDelta,
         position = m_anchoredPosition;
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    // The position is that of the pivot, counted from the edge. With inset 10, size 40 and pivot
    // 0.5 it is 30 from a left or bottom edge and -30 from a right or top one.
    position[axis] = farEdge ? -inset - size * (1 - m_pivot[axis]) : inset + size * m_pivot[axis];
    if (anchorMin == m_anchorMin && anchorMax == m_anchorMax && sizeDelta == m_sizeDelta &&
        position == m_anchoredPosition)
        return;
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_sizeDelta = sizeDelta;
    m_anchoredPosition = position;
    changed();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = axis == Axis::Horizontal ? 0 : 1;
    const Vec2 parentSize = parentRectOrEmpty().size();
    Vec2 sizeDelta = m_sizeDelta;
    // Takes off what the anchors already stretch to. Under a parent 400 wide with anchors 0.25 and
    // 0.75, that is 200, so a size of 250 needs a delta of 50. The result holds for the parent's
    // present size only.
    sizeDelta[a] = size - parentSize[a] * (m_anchorMax[a] - m_anchorMin[a]);
    setSizeDelta(sizeDelta);
}

Rect RectTransform::rect() const {
    ensureLocal();
    return m_rect;
}

Vec2 RectTransform::localPosition() const {
    ensureLocal();
    return m_localPosition;
}

void RectTransform::setLocalPosition(Vec2 value) {
    // Reverses ensureLocal, where the local position is the anchor reference plus the anchored
    // position.
    setAnchoredPosition(value - anchorReference(parentRectOrEmpty()));
}

void RectTransform::setLocalScale(Vec2 value) {
    if (value == m_localScale)
        return;
    m_localScale = value;
    changed(Change::Place);
}

void RectTransform::setLocalRotation(float degrees) {
    if (degrees == m_localRotationDegrees)
        return;
    m_localRotationDegrees = degrees;
    changed(Change::Place);
}

Vec2 RectTransform::worldPosition() const {
    ensureWorld();
    return {m_localToWorld.tx, m_localToWorld.ty};
}

void RectTransform::setWorldPosition(Vec2 value) {
    const RectTransform* parent = parentRect();
    setLocalPosition(parent ? parent->worldToLocal(value) : value);
}

// Clockwise from the lower left, with y up.
std::array<Vec2, 4> RectTransform::localCorners() const {
    const Rect r = rect();
    return {Vec2{r.xMin(), r.yMin()}, Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMax()},
            Vec2{r.xMax(), r.yMin()}};
}

std::array<Vec2, 4> RectTransform::worldCorners() const {
    std::array<Vec2, 4> corners = localCorners();
    ensureWorld();
    for (Vec2& corner : corners)
        corner = m_localToWorld.apply(corner);
    return corners;
}

// The upright bounds of the four corners: a square of side 100 turned by 45 degrees gives a side
// of about 141.
Rect RectTransform::worldRect() const {
    const auto corners = worldCorners();
    Vec2 min = corners[0], max = corners[0];
    for (const Vec2& c : corners) {
        min = {std::fmin(min.x, c.x), std::fmin(min.y, c.y)};
        max = {std::fmax(max.x, c.x), std::fmax(max.y, c.y)};
    }
    return Rect::fromMinMax(min, max);
}

Vec2 RectTransform::lossyScale() const {
    ensureWorld();
    return m_lossyScale;
}

bool RectTransform::axisAlignedInWorld() const {
    ensureWorld();
    // Scaling and mirroring pass this test; a quarter turn does not, although its edges are
    // parallel to the axes, because it swaps them.
    return m_localToWorld.b == 0 && m_localToWorld.c == 0;
}

Vec2 RectTransform::localToWorld(Vec2 local) const {
    ensureWorld();
    return m_localToWorld.apply(local);
}

Vec2 RectTransform::worldToLocal(Vec2 world) const {
    ensureWorld();
    return m_localToWorld.inverse().apply(world);
}

// Changes when the rectangle or the world transform is recomputed, an ancestor's move included, so
// callers can compare it to check their own caches.
uint64_t RectTransform::version() const {
    ensureWorld();
    return m_version;
}

uint64_t RectTransform::globalVersion() {
    return UiVersion::current();
}

void RectTransform::OnEnable() {
    ++s_epoch;
    UiVersion::bump(node());
}

void RectTransform::OnDisable() {
    ++s_epoch;
    UiVersion::bump(node());
}

void RectTransform::OnTransformParentChanged() {
    // Stretching anchors can give another size under the new parent, so this counts as a size
    // change.
    changed();
}

void RectTransform::OnTransformChildrenChanged() {
    ++s_epoch;
    UiVersion::bump(node());
}

void RectTransform::changed(Change change) {
    UiVersion::bump(node());
    if (change == Change::Size)
        LayoutRebuilder::noteResized(*this);
    ++s_epoch;
    // The epoch only makes nodes check their caches; this flag forces the recompute here.
    // Descendants are not flagged and notice through their parent's versions.
    m_localDirty = true;
}

void RectTransform::ensureLocal() const {
    if (m_localEpoch == s_epoch)
        return;
    // Without a node yet, the rectangle is worked out as if there were no parent.
    const RectTransform* parent = node() ? parentRect() : nullptr;
    Rect parentRect;
    uint64_t parentShape = 0;
    if (parent) {
        parent->ensureLocal();
        parentRect = parent->m_rect;
        parentShape = parent->m_shapeVersion;
    }
    // Compares the parent's shape, not its place: a parent that merely moves leaves this local
    // result valid.
    if (m_localDirty || parent != m_madeUnder || parentShape != m_madeUnderShape) {
        const Vec2 anchorLow = parentRect.min() + m_anchorMin * parentRect.size();
        const Vec2 anchorHigh = parentRect.min() + m_anchorMax * parentRect.size();
        const Vec2 size = anchorHigh - anchorLow + m_sizeDelta;
        // The local origin is the pivot: size 100 by 40 with pivot (0.5, 0.5) starts at (-50,
        // -20).
        const Rect rect{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
        // A node that moves without changing its rectangle keeps its shape version, which spares
        // its children the local recompute.
        if (m_shapeVersion == 0 || !(rect == m_rect))
            m_shapeVersion = nextVersion();
        m_rect = rect;
        m_localPosition = anchorLow + (anchorHigh - anchorLow) * m_pivot + m_anchoredPosition;
        m_madeUnder = parent;
        m_madeUnderShape = parentShape;
        m_localDirty = false;
        // Set even if only the rectangle changed, so that version() changes too.
        m_worldDirty = true;
    }
    m_localEpoch = s_epoch;
}

void RectTransform::ensureWorld() const {
    if (m_worldEpoch == s_epoch)
        return;
    // Has to come first: it refreshes m_madeUnder, which is read next, and may set m_worldDirty.
    ensureLocal();
    const RectTransform* parent = m_madeUnder;
    Affine parentToWorld;
    Vec2 parentScale = vec(1);
    uint64_t parentVersion = 0;
    if (parent) {
        parent->ensureWorld();
        parentToWorld = parent->m_localToWorld;
        parentScale = parent->m_lossyScale;
        parentVersion = parent->m_version;
    }
    if (m_worldDirty || parentVersion != m_madeUnderVersion) {
        const float radians = m_localRotationDegrees * std::numbers::pi_v<float> / 180.0f;
        const float cosine = m_localRotationDegrees == 0 ? 1.0f : std::cos(radians);
        const float sine = m_localRotationDegrees == 0 ? 0.0f : std::sin(radians);
        const Affine local{cosine * m_localScale.x, sine * m_localScale.x, -sine * m_localScale.y,
                           cosine * m_localScale.y, m_localPosition.x,     m_localPosition.y};
        m_localToWorld = local.then(parentToWorld);
        // Multiplies the scales axis by axis and ignores rotation, so under a rotated parent it is
        // not the true extent along the world axes.
        m_lossyScale = parentScale * m_localScale;
        m_madeUnderVersion = parentVersion;
        m_worldDirty = false;
        m_version = nextVersion();
    }
    m_worldEpoch = s_epoch;
}

Rect RectTransform::parentRectOrEmpty() const {
    const RectTransform* parent = parentRect();
    return parent ? parent->rect() : Rect{};
}

// The point that anchoredPosition counts from. For a parent spanning -200 to 200, anchors 0 and 1
// with pivot 0.5 give 0, and both anchors at 1 give 200. It must match the formula in ensureLocal,
// or setLocalPosition would miss its target.
Vec2 RectTransform::anchorReference(const Rect& parentRect) const {
    const Vec2 anchorLow = parentRect.min() + m_anchorMin * parentRect.size();
    const Vec2 anchorHigh = parentRect.min() + m_anchorMax * parentRect.size();
    return anchorLow + (anchorHigh - anchorLow) * m_pivot;
}
