/*
 * Walks a canvas's node tree depth first and lets each visible graphic add its quads to the draw
 * list. Opacity, clip and visibility are passed down as arguments, while the bounds and the number
 * of graphics come back up. These bounds are kept on each RectTransform, so that a later walk can
 * pass over a whole subtree that lies outside the clip. Graphics that are culled release their
 * draw data on the way.
 */
#include "engine/ui/DrawListBuilder.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiVersion.h"

#include <algorithm>
#include <cmath>

namespace {
// In screen pixels with y down, so top is the smaller of the two y values.
struct PixelBox {
    float left, top, right, bottom;
};

Rect worldBounds(const RectTransform& rect, const Rect& local) {
    const Vec2 corners[4] = {{local.xMin(), local.yMin()},
                             {local.xMin(), local.yMax()},
                             {local.xMax(), local.yMax()},
                             {local.xMax(), local.yMin()}};
    // Starts inside out, so the first corner sets both ends. All four corners are needed because a
    // rotated rectangle may have its extremes at any of them.
    Vec2 min{INFINITY, INFINITY}, max{-INFINITY, -INFINITY};
    for (const Vec2& corner : corners) {
        const Vec2 p = rect.localToWorld(corner);
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    return Rect::fromMinMax(min, max);
}

// Pixels flip y, so a world box's top is its highest y.
PixelBox pixelBox(const DrawContext& context, const Rect& world) {
    const Vec2 low = context.worldToPixels(world.min());
    const Vec2 high = context.worldToPixels(world.max());
    return {low.x, high.y, high.x, low.y};
}

PixelBox pixelBounds(const DrawContext& context, const RectTransform& rect, const Rect& local) {
    return pixelBox(context, worldBounds(rect, local));
}

Rect unite(const Rect& a, const Rect& b) {
    return Rect::fromMinMax({std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin())},
                            {std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax())});
}

// A mask clips to whole pixels: those whose centres lie inside its rectangle.
ClipRect maskClip(const DrawContext& context, const RectTransform& rect) {
    const PixelBox box = pixelBounds(context, rect, rect.rect());
    // Each edge is rounded by itself and the size taken from the results. Edges at 10.4 and 20.6
    // give 10 and 21, a width of 11, where rounding the width of 10.2 would lose a pixel.
    const int left = static_cast<int>(std::lround(box.left));
    const int top = static_cast<int>(std::lround(box.top));
    return {left, top, static_cast<int>(std::lround(box.right)) - left,
            static_cast<int>(std::lround(box.bottom)) - top};
}
} // namespace

DrawListBuilder::DrawListBuilder(GlyphAtlas& glyphs)
    : m_glyphs(glyphs) {}

void DrawListBuilder::build(const Canvas& canvas, DrawList& list, int width, int height) {
    list.reset(width, height);
    append(canvas, list);
}

// Adds after whatever the list already holds, starting from full opacity and the whole picture as
// clip. The counters cover this call alone.
void DrawListBuilder::append(const Canvas& canvas, DrawList& list) {
    m_drawn = 0;
    m_culled = 0;
    m_leftOutUnstarted = false;
    Image::releaseLongOffScreen();
    DrawContext context(list, m_glyphs, canvas.scaleFactor());
    const ClipRect screen{0, 0, list.width(), list.height()};
    visit(*canvas.node(), context, 1, screen, Visibility::Shown);
}

void DrawListBuilder::setCutNodes(std::vector<const Node*> nodes) {
    m_cutNodes = std::move(nodes);
    // Runs parallel to the cut nodes; an entry holds npos until the walk reaches its node.
    m_cuts.assign(m_cutNodes.size(), npos);
}

SubtreeBounds::Extent DrawListBuilder::visit(const Node& node, DrawContext& context, float alpha,
                                             const ClipRect& parentClip, Visibility visibility) {
    if (!node.activeInHierarchy())
        return {};
    // Cut before the node draws anything, so its own graphics and its subtree all fall after the
    // cut. An inactive node has already returned and records none.
    for (size_t i = 0; i < m_cutNodes.size(); ++i)
        if (m_cutNodes[i] == &node)
            m_cuts[i] = context.list().cut();
    const RectTransform* rect = RectTransform::of(&node);
    // A subtree with a cut node in it is walked: the cut is recorded on the way.
    if (rect && m_cutNodes.empty()) {
        SubtreeBounds& kept = rect->subtreeBounds();
        if (const auto known = kept.current(*rect)) {
            bool outside = visibility == Visibility::Culled || !known->any;
            if (!outside) {
                const PixelBox box = pixelBox(context, known->box);
                outside = !parentClip.overlaps(box.left, box.top, box.right, box.bottom);
            }
            if (outside) {
                // The draw data is released only when the subtree first goes out of sight; the
                // flag spares later frames the walk through it.
                if (!kept.skipped)
                    releaseBelow(node);
                kept.skipped = true;
                m_culled += known->graphics;
                return *known;
            }
        }
        kept.skipped = false;
    }
    // After the measure, which passes over most subtrees without looking at
    // their components: a new window has no measure yet.
    if (waitsForStart(node)) {
        m_leftOutUnstarted = true;
        return {};
    }
    // Read before the walk, so that the measure is not stamped with the version of a change made
    // during it.
    const uint64_t measuredAt = UiVersion::current();
    SubtreeBounds::Extent extent;
    extent.canvas = findUiPart<Canvas>(node) != nullptr;
    ClipRect clip = parentClip;
    // Alpha 0.5 under a parent's 0.5 gives 0.25, but stays 0.5 if the group ignores its parents.
    if (const CanvasGroup* group = findUiPart<CanvasGroup>(node); group && group->isActiveAndEnabled())
        alpha = group->ignoreParentGroups() ? group->alpha() : alpha * group->alpha();
    if (const RectMask* mask = findUiPart<RectMask>(node); rect && mask && mask->isActiveAndEnabled()) {
        clip = clip.intersection(maskClip(context, *rect));
        // The walk goes on with nothing visible instead of returning, so that the graphics below
        // still release their draw data and have their bounds measured.
        if (clip.empty())
            visibility = Visibility::Culled;
    }

    for (size_t i = 0; rect && i < node.componentCount(); ++i) {
        Component* component = node.component(i);
        if (!(component->kindBits() & Graphic::uiKind) || !component->isActiveAndEnabled())
            continue;
        auto* graphic = static_cast<Graphic*>(component);
        const Rect drawn = worldBounds(*rect, graphic->localDrawBounds());
        // Hit tests use the rectangle itself, which the draw bounds need not hold.
        extent.add(unite(drawn, worldBounds(*rect, rect->rect())));
        // Counted before the cull test, so the measure does not depend on what the present clip
        // shows.
        ++extent.graphics;
        const PixelBox box = pixelBox(context, drawn);
        if (visibility == Visibility::Culled || !clip.overlaps(box.left, box.top, box.right, box.bottom)) {
            graphic->releaseDrawData();
            ++m_culled;
            continue;
        }
        // Such a graphic is inside the clip, so it keeps its draw data and counts as neither drawn
        // nor culled.
        if (alpha <= 0 || graphic->drawsNothing())
            continue;
        context.list().setClip(clip);
        context.setGraphic(*rect, alpha);
        graphic->populate(context);
        ++m_drawn;
    }
    // A subtree that left out a node waiting for its first frame is not
    // measured: the measure would not hold once that node is drawn.
    const bool leftOutBefore = m_leftOutUnstarted;
    // Cleared so that it tells of this node's children alone; a waiting node in an earlier sibling
    // must not keep this subtree from being measured.
    m_leftOutUnstarted = false;
    // Children come after the node's own graphics, and so are drawn over them, later children over
    // earlier ones.
    for (size_t i = 0; i < node.childCount(); ++i)
        extent.add(visit(*node.child(i), context, alpha, clip, visibility));
    if (rect && !m_leftOutUnstarted)
        rect->subtreeBounds().measured(*rect, extent, measuredAt);
    // Joined again for the parent, which must go unmeasured if any part of its subtree was left
    // out.
    m_leftOutUnstarted = m_leftOutUnstarted || leftOutBefore;
    return extent;
}

void DrawListBuilder::releaseBelow(const Node& node) {
    // An inactive node ends the descent, as it does in visit.
    if (!node.activeInHierarchy())
        return;
    for (size_t i = 0; i < node.componentCount(); ++i)
        if (Component* component = node.component(i);
            component->kindBits() & Graphic::uiKind && component->isActiveAndEnabled())
            static_cast<Graphic*>(component)->releaseDrawData();
    for (size_t i = 0; i < node.childCount(); ++i)
        releaseBelow(*node.child(i));
}
