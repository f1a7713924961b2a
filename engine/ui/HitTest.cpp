#include "engine/ui/HitTest.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace {

Vec2 canvasPoint(const Canvas& canvas, Vec2 screenPosition) {
    return canvas.screenToCanvas({screenPosition.x, static_cast<float>(Screen::height()) - screenPosition.y});
}

bool liveComponent(const Component* component) {
    return component && component->isActiveAndEnabled();
}

bool takesHit(const Node& node, Vec2 world) {
    for (size_t i = 0; i < node.componentCount(); ++i) {
        const Component* component = node.component(i);
        if (!(component->kindBits() & Graphic::uiKind) || !component->isActiveAndEnabled())
            continue;
        const auto* graphic = static_cast<const Graphic*>(component);
        if (graphic->raycastTarget() && graphic->raycast(world))
            return RectMask::isVisibleThroughMasks(&node, world) && CanvasGroup::blocksRaycastsAt(&node);
    }
    return false;
}

// Visits the subtree front to back: later children before earlier ones, and
// children before their parent, which is drawn beneath them. Returns false
// once `stop` says so.
template <class Visit>
bool walk(Node& node, const Canvas* canvas, Vec2 screenPosition, Vec2 world, Visit& visit) {
    if (!node.activeInHierarchy())
        return true;
    const RectTransform* rect = RectTransform::of(&node);
    // Nothing in a subtree whose measured box leaves the point out can take
    // it. Tested first, as most subtrees are passed over: a subtree without a
    // canvas is measured in the units of the point as it stands.
    if (rect)
        if (const auto known = rect->subtreeBounds().current(*rect);
            known && !known->canvas && (!known->any || !known->box.contains(world)))
            return true;
    if (const auto* own = findUiPart<Canvas>(node); liveComponent(own)) {
        canvas = own;
        world = canvasPoint(*own, screenPosition);
    }
    // A mask that leaves the point out hides the whole subtree from it.
    const auto* mask = findUiPart<RectMask>(node);
    const bool maskedOut = rect && liveComponent(mask) && !rect->rect().contains(rect->worldToLocal(world));
    if (!maskedOut)
        for (size_t i = node.childCount(); i-- > 0;)
            if (!walk(*node.child(i), canvas, screenPosition, world, visit))
                return false;
    if (canvas && rect && takesHit(node, world))
        return visit(RaycastResult{Ref<Node>(&node), screenPosition, world});
    return true;
}

template <class Visit>
void walkRoots(Vec2 screenPosition, Visit visit) {
    Engine& engine = Engine::instance();
    for (size_t i = engine.rootCount(); i-- > 0;)
        if (!walk(*engine.root(i), nullptr, screenPosition, screenPosition, visit))
            return;
}

} // namespace

namespace HitTest {

RaycastResult raycast(Vec2 screenPosition) {
    RaycastResult found;
    walkRoots(screenPosition, [&](RaycastResult hit) {
        found = std::move(hit);
        return false;
    });
    return found;
}

void raycastAll(Vec2 screenPosition, std::vector<RaycastResult>& out) {
    out.clear();
    walkRoots(screenPosition, [&](RaycastResult hit) {
        out.push_back(std::move(hit));
        return true;
    });
}

Vec2 screenToWorld(const Node* node, Vec2 screenPosition) {
    const Canvas* canvas = Canvas::of(node);
    return canvas ? canvasPoint(*canvas, screenPosition) : screenPosition;
}

Vec2 screenToLocal(const RectTransform& rect, Vec2 screenPosition) {
    return rect.worldToLocal(screenToWorld(rect.node(), screenPosition));
}

} // namespace HitTest
