#include "engine/ui/DrawListBuilder.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace {
struct PixelBox {
    float left, top, right, bottom;
};

PixelBox pixelBounds(const DrawContext& context, const RectTransform& rect, const Rect& local) {
    const Vec2 corners[4] = {{local.xMin(), local.yMin()},
                             {local.xMin(), local.yMax()},
                             {local.xMax(), local.yMax()},
                             {local.xMax(), local.yMin()}};
    PixelBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Vec2& corner : corners) {
        const Vec2 p = context.worldToPixels(rect.localToWorld(corner));
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    }
    return box;
}

// A mask clips to whole pixels: those whose centres lie inside its rectangle.
ClipRect maskClip(const DrawContext& context, const RectTransform& rect) {
    const PixelBox box = pixelBounds(context, rect, rect.rect());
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

void DrawListBuilder::append(const Canvas& canvas, DrawList& list) {
    m_drawn = 0;
    m_culled = 0;
    DrawContext context(list, m_glyphs, canvas.scaleFactor());
    const ClipRect screen{0, 0, list.width(), list.height()};
    visit(*canvas.node(), context, 1, screen, Visibility::Shown);
}

void DrawListBuilder::setCutNodes(std::vector<const Node*> nodes) {
    m_cutNodes = std::move(nodes);
    m_cuts.assign(m_cutNodes.size(), npos);
}

void DrawListBuilder::visit(const Node& node, DrawContext& context, float alpha, const ClipRect& parentClip,
                            Visibility visibility) {
    if (!node.activeInHierarchy())
        return;
    for (size_t i = 0; i < m_cutNodes.size(); ++i)
        if (m_cutNodes[i] == &node)
            m_cuts[i] = context.list().cut();
    const RectTransform* rect = RectTransform::of(&node);
    ClipRect clip = parentClip;
    if (const CanvasGroup* group = node.getComponent<CanvasGroup>(); group && group->isActiveAndEnabled())
        alpha = group->ignoreParentGroups() ? group->alpha() : alpha * group->alpha();
    if (const RectMask* mask = node.getComponent<RectMask>(); rect && mask && mask->isActiveAndEnabled()) {
        clip = clip.intersection(maskClip(context, *rect));
        if (clip.empty())
            visibility = Visibility::Culled;
    }

    for (size_t i = 0; rect && i < node.componentCount(); ++i) {
        auto* graphic = componentCast<Graphic>(node.component(i));
        if (!graphic || !graphic->isActiveAndEnabled())
            continue;
        const PixelBox box = pixelBounds(context, *rect, graphic->localDrawBounds());
        if (visibility == Visibility::Culled || !clip.overlaps(box.left, box.top, box.right, box.bottom)) {
            graphic->releaseDrawData();
            ++m_culled;
            continue;
        }
        if (alpha <= 0 || graphic->drawsNothing())
            continue;
        context.list().setClip(clip);
        context.setGraphic(*rect, alpha);
        graphic->populate(context);
        ++m_drawn;
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        visit(*node.child(i), context, alpha, clip, visibility);
}
