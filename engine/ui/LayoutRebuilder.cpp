#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/UiVersion.h"

#include <unordered_set>
#include <vector>

namespace {

// The engine's pending rebuilds (its service).
struct LayoutQueue {
    explicit LayoutQueue(Engine& engine) {
        engine.addSystem(FramePhase::Layout, [] { LayoutRebuilder::rebuildPending(); });
    }

    std::vector<Ref<RectTransform>> pending;
    std::unordered_set<const RectTransform*> pendingSet;
    // Live controllers. Each removes itself when it stops being live, so no
    // pointer here outlives its component.
    std::vector<LayoutComponent*> watched;
    // What the UI looked like when the watched controllers were last checked:
    // nothing they depend on can change without changing it.
    uint64_t checkedUiVersion = 0;
    // Kept between frames so that rebuilding allocates only when it grows.
    std::vector<Ref<RectTransform>> batch;
};

LayoutQueue& queue() {
    return Engine::instance().service<LayoutQueue>();
}

template <class Interface>
bool hasLive(const Node& node) {
    for (size_t i = 0; i < node.componentCount(); ++i) {
        Component* component = node.component(i);
        if (dynamic_cast<Interface*>(component) && LayoutUtility::takesPart(*component))
            return true;
    }
    return false;
}

// Runs the node's live controllers, size fitters before groups, lets each
// note what its layout depended on, and goes on to the children.
void control(RectTransform& rect, Axis axis) {
    Node& node = *rect.node();
    if (LayoutPass::hiddenNodes() == HiddenNodes::Skip && !node.activeInHierarchy())
        return;
    // Controllers do not add or remove components, so the indices hold.
    for (bool selfControllers : {true, false}) {
        for (size_t i = 0; i < node.componentCount(); ++i) {
            Component* component = node.component(i);
            auto* controller = dynamic_cast<ILayoutController*>(component);
            if (!controller ||
                (dynamic_cast<ILayoutSelfController*>(controller) != nullptr) != selfControllers ||
                !LayoutUtility::takesPart(*component))
                continue;
            controller->setLayout(axis);
            if (axis == Axis::Vertical)
                if (auto* watched = dynamic_cast<LayoutComponent*>(component))
                    watched->recordInputs();
        }
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        if (RectTransform* child = RectTransform::of(node.child(i)))
            control(*child, axis);
}

} // namespace

void LayoutRebuilder::forceRebuild(RectTransform* root, HiddenNodes hidden) {
    if (!root || root->destroyPending())
        return;
    if (hidden == HiddenNodes::Skip && !root->node()->activeInHierarchy())
        return;
    LayoutPass pass(hidden);
    control(*root, Axis::Horizontal);
    control(*root, Axis::Vertical);
}

void LayoutRebuilder::markLayoutForRebuild(RectTransform* rect) {
    if (!rect || rect->node()->destroyPending())
        return;
    RectTransform* root = rect;
    while (RectTransform* parent = root->parentRect()) {
        if (!hasLive<ILayoutGroup>(*parent->node()))
            break;
        root = parent;
    }
    if (root == rect && !hasLive<ILayoutController>(*rect->node()))
        return;
    LayoutQueue& q = queue();
    if (q.pendingSet.insert(root).second)
        q.pending.emplace_back(root);
}

void LayoutRebuilder::rebuildPending() {
    LayoutQueue& q = queue();
    if (q.checkedUiVersion != UiVersion::current()) {
        for (LayoutComponent* component : q.watched)
            if (component->inputsChanged())
                markLayoutForRebuild(component->rectTransform());
    }
    if (q.pending.empty()) {
        q.checkedUiVersion = UiVersion::current();
        return;
    }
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
        bool nested = false;
        for (const Node* up = rect->node()->parent(); up && !nested; up = up->parent())
            nested = roots.contains(up);
        if (!nested)
            forceRebuild(rect);
    }
    q.batch.clear();
    q.checkedUiVersion = UiVersion::current();
}

void LayoutRebuilder::watch(LayoutComponent& component) {
    LayoutQueue& q = queue();
    if (component.m_watchIndex >= 0)
        return;
    component.m_watchIndex = static_cast<int>(q.watched.size());
    q.watched.push_back(&component);
}

void LayoutRebuilder::unwatch(LayoutComponent& component) {
    if (component.m_watchIndex < 0)
        return;
    LayoutQueue& q = queue();
    const auto index = static_cast<size_t>(component.m_watchIndex);
    q.watched[index] = q.watched.back();
    q.watched[index]->m_watchIndex = static_cast<int>(index);
    q.watched.pop_back();
    component.m_watchIndex = -1;
}
