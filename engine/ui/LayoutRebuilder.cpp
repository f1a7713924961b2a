/*
 * Collects layout roots whose contents changed and lays each out from the top down, all widths
 * before all heights. Marks reach the queue directly through markLayoutForRebuild, or by way of
 * noted changes and resizes that checkNotedChanges sifts at the start of rebuildPending. That
 * function then hands the outermost roots to forceRebuild, which can also be called on its own and
 * takes the marks it has satisfied off the queue. The queue is one service of the engine, and
 * flags on each RectTransform keep a node from being listed twice.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/ComponentCast.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

#include <unordered_set>
#include <vector>

namespace {

// The engine's pending rebuilds (its service).
struct LayoutQueue {
    explicit LayoutQueue(Engine& engine) {
        engine.addSystem(FramePhase::Layout, [] { LayoutRebuilder::rebuildPending(); });
    }

    std::vector<Ref<RectTransform>> pending;
    // Mirrors `pending` for quick duplicate checks, so an entry has to enter and leave both
    // together.
    std::unordered_set<const RectTransform*> pendingSet;
    // Watched nodes that changed on themselves or below, and nodes whose size
    // may have changed, since the last check.
    std::vector<Ref<RectTransform>> changed;
    std::vector<Ref<RectTransform>> resized;
    // Kept between frames so that rebuilding allocates only when it grows.
    std::vector<Ref<RectTransform>> batch;
};

LayoutQueue& queue() {
    return Engine::instance().service<LayoutQueue>();
}

// Goes by LayoutUtility::takesPart, so the answer can differ inside a pass that includes hidden
// nodes, where enabled components count as well as live ones.
template <class Interface>
bool hasLive(const Node& node) {
    for (size_t i = 0; i < node.componentCount(); ++i) {
        Component* component = node.component(i);
        if (componentCast<Interface>(component) && LayoutUtility::takesPart(*component))
            return true;
    }
    return false;
}

// Runs the node's live controllers, size fitters before groups, lets each
// note what its layout depended on, and goes on to the children.
void control(RectTransform& rect, Axis axis) {
    Node& node = *rect.node();
    // Returning here also skips the whole subtree, since the children are reached only through
    // this call.
    if (LayoutPass::hiddenNodes() == HiddenNodes::Skip && !node.activeInHierarchy())
        return;
    // Controllers do not add or remove components, so the indices hold.
    for (bool selfControllers : {true, false}) {
        for (size_t i = 0; i < node.componentCount(); ++i) {
            Component* component = node.component(i);
            auto* controller = componentCast<ILayoutController>(component);
            if (!controller ||
                (componentCast<ILayoutSelfController>(component) != nullptr) != selfControllers ||
                !LayoutUtility::takesPart(*component))
                continue;
            controller->setLayout(axis);
            // Inputs are recorded only on the second axis, when this controller has set both
            // widths and heights. Recording after the first would compare later changes with a
            // half-finished layout.
            if (axis == Axis::Vertical)
                if (auto* watched = componentCast<LayoutComponent>(component))
                    watched->recordInputs();
        }
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        if (RectTransform* child = RectTransform::of(node.child(i)))
            control(*child, axis);
}

// A child's size follows its parent's on every axis where its anchors are apart.
bool stretchesWithParent(const RectTransform& rect) {
    const Vec2 min = rect.anchorMin();
    const Vec2 max = rect.anchorMax();
    return min.x != max.x || min.y != max.y;
}

// Descends only through children that stretch: one with both anchors at 0.5 keeps its size when
// the parent grows, so nothing below it is affected by the resize, while anchors at 0 and 1 pass
// it on. Unwatched children are still walked, as a watched one may lie deeper.
void noteStretchedBelow(const Node& node) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        RectTransform* child = RectTransform::of(node.child(i));
        if (!child || !stretchesWithParent(*child))
            continue;
        if (child->watchedByLayout())
            LayoutRebuilder::noteChange(*child);
        noteStretchedBelow(*child->node());
    }
}

} // namespace

void LayoutRebuilder::forceRebuild(RectTransform* root, HiddenNodes hidden) {
    if (!root || root->destroyPending())
        return;
    if (hidden == HiddenNodes::Skip && !root->node()->activeInHierarchy())
        return;
    LayoutQueue& q = queue();
    const size_t markedBefore = q.pending.size();
    // One pass spans both axes, so sizes that elements report are worked out once for the two
    // walks.
    LayoutPass pass(hidden);
    control(*root, Axis::Horizontal);
    control(*root, Axis::Vertical);
    // What was marked in this subtree before the pass has just been laid out;
    // marks the pass itself made are kept.
    const Node* top = root->node();
    // Compacts the list in place, keeping its order. With three marks before the pass and one made
    // during it, if entries 0 and 2 lie in this subtree, entry 1 moves to 0, entry 3 to 1, and the
    // list shrinks to two.
    size_t kept = 0;
    for (size_t i = 0; i < q.pending.size(); ++i) {
        const RectTransform* marked = q.pending[i].get();
        const bool done =
            i < markedBefore && marked && (marked->node() == top || marked->node()->isDescendantOf(top));
        if (done)
            q.pendingSet.erase(marked);
        else
            q.pending[kept++] = q.pending[i];
    }
    q.pending.resize(kept);
}

void LayoutRebuilder::markLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->node()->destroyPending())
        return;
    RectTransform* root = rect;
    // Climbs while the parent has a live group, because a change in a child's size can alter the
    // parent's own size and so its siblings' places. The first parent without one ends the chain,
    // even if groups exist further up.
    while (RectTransform* parent = root->parentRect()) {
        if (!hasLive<ILayoutGroup>(*parent->node()))
            break;
        root = parent;
    }
    // A root reached by climbing has a group for certain; only an unmoved one may have nothing to
    // run.
    if (root == rect && !hasLive<ILayoutController>(*rect->node()))
        return;
    LayoutQueue& q = queue();
    if (q.pendingSet.insert(root).second)
        q.pending.emplace_back(root);
}

void LayoutRebuilder::noteChange(RectTransform& rect) {
    if (rect.m_layoutChangeNoted)
        return;
    rect.m_layoutChangeNoted = true;
    queue().changed.emplace_back(&rect);
}

void LayoutRebuilder::noteResized(RectTransform& rect) {
    // The engine is checked first because queue() needs its instance.
    if (rect.m_layoutResizeNoted || !Engine::hasInstance())
        return;
    rect.m_layoutResizeNoted = true;
    queue().resized.emplace_back(&rect);
}

void LayoutRebuilder::checkNotedChanges() {
    LayoutQueue& q = queue();
    // Noting may add to the list of changes, never to that of resizes.
    for (const Ref<RectTransform>& ref : q.resized)
        if (RectTransform* rect = ref.get()) {
            // The flag is cleared as the entry is handled, so a later resize can be noted again.
            rect->m_layoutResizeNoted = false;
            noteStretchedBelow(*rect->node());
        }
    q.resized.clear();
    for (const Ref<RectTransform>& ref : q.changed) {
        RectTransform* rect = ref.get();
        if (!rect)
            continue;
        rect->m_layoutChangeNoted = false;
        const Node& node = *rect->node();
        // Several controllers on one node may ask for the same root; the pending set keeps it to
        // one entry.
        for (size_t i = 0; i < node.componentCount(); ++i)
            if (auto* controller = componentCast<LayoutComponent>(node.component(i));
                controller && controller->m_watched && controller->inputsChanged())
                markLayoutForRebuild(rect);
    }
    q.changed.clear();
}

void LayoutRebuilder::rebuildPending() {
    checkNotedChanges();
    LayoutQueue& q = queue();
    if (q.pending.empty())
        return;
    // Works on a swapped-out batch, so marks made by the rebuilds go into an empty `pending` and
    // wait for the next call instead of growing the list being walked.
    q.batch.swap(q.pending);
    q.pending.clear();
    q.pendingSet.clear();

    std::unordered_set<const Node*> roots;
    for (const auto& ref : q.batch)
        if (const RectTransform* rect = ref.get())
            roots.insert(rect->node());
    for (const auto& ref : q.batch) {
        RectTransform* rect = ref.get();
        if (!rect)
            continue;
        // A root below another root in the batch is skipped, since the outer rebuild reaches it.
        // If A and its grandchild C are both marked, C's walk up meets A and only A is rebuilt.
        bool nested = false;
        for (const Node* up = rect->node()->parent(); up && !nested; up = up->parent())
            nested = roots.contains(up);
        if (!nested)
            forceRebuild(rect);
    }
    q.batch.clear();
}

// The component's own flag makes repeated calls harmless, while the count on the rectangle lets
// several watched controllers share one node.
void LayoutRebuilder::watch(LayoutComponent& component) {
    if (component.m_watched)
        return;
    component.m_watched = true;
    if (RectTransform* rect = component.rectTransform())
        ++rect->m_layoutWatchers;
}

void LayoutRebuilder::unwatch(LayoutComponent& component) {
    if (!component.m_watched)
        return;
    component.m_watched = false;
    if (RectTransform* rect = component.rectTransform())
        --rect->m_layoutWatchers;
}
