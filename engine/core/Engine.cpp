/*
 * Runs the frame loop over the node tree and keeps the lists it walks. A component waits in the
 * start queue, joins the update walks once started, and leaves them as a null hole that is closed
 * when no walk is running. Callbacks may change the tree, the systems and the queues at almost any
 * point, so the loops here go by index, copy what they call, or hold a Ref that they check again.
 * Destruction is queued and carried out near the end of the tick, where each component is torn
 * down before its memory goes.
 */
#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <limits>

namespace {
// Read by other threads that hand work to the main thread.
std::atomic<Engine*> s_current = nullptr;
// Incremented before use, so the first engine gets 1 and 0 is never an id.
int64_t s_lastInstanceId = 0;
} // namespace

Engine::Engine()
    : m_routines(m_clock)
    , m_messages(*this)
    , m_scenes(*this)
    , m_instanceId(++s_lastInstanceId) {
    assert(!s_current && "only one engine may exist at a time");
    s_current = this;
}

Engine::~Engine() {
    // Nodes go first, while the systems, the services and s_current are still in place for their
    // callbacks.
    destroyAll();
    // Services may still be asked for while nodes are destroyed.
    m_systems.clear();
    // Newest first: a service that asked for another in its constructor was stored after it, so it
    // is destroyed while the other still exists.
    while (!m_services.empty())
        m_services.pop_back();
    s_current = nullptr;
}

Engine& Engine::instance() {
    assert(s_current && "no engine exists");
    return *s_current;
}

bool Engine::hasInstance() {
    return s_current != nullptr;
}

void Engine::tick(double seconds) {
    m_inTick = true;
    // Asks from the last tick, or from between ticks, are answered by this one.
    m_frameRequested = false;
    m_clock.advance(seconds);
    m_mainThread.drain();
    runPhase(FramePhase::Input);
    // Components started here join the walks before runUpdates takes their length, so the first
    // Update follows Start in the same tick.
    runStarts();
    runUpdates(false);
    m_routines.resumeFrameWaits();
    runPhase(FramePhase::Animation);
    runUpdates(true);
    runPhase(FramePhase::Layout);
    runPhase(FramePhase::Render);
    m_routines.resumeEndOfFrame();
    // Comes after the end-of-frame routines, so objects they destroy go in this tick too, and
    // before the pending scene load.
    runDeferredDestruction();
    m_scenes.applyPendingLoad();
    compactUpdateLists();
    m_inTick = false;
}

Node* Engine::root(size_t index) const {
    return index < m_roots.size() ? m_roots[index].get() : nullptr;
}

namespace {
// An inactive node ends the search of its whole branch. A node is tested before its children, so a
// parent wins over a descendant of the same name.
Node* findActiveIn(Node* node, std::string_view name) {
    if (!node->activeInHierarchy())
        return nullptr;
    if (node->name() == name)
        return node;
    for (size_t i = 0; i < node->childCount(); ++i)
        if (Node* found = findActiveIn(node->child(i), name))
            return found;
    return nullptr;
}
} // namespace

Node* Engine::findActiveNode(std::string_view name) const {
    for (const auto& root : m_roots)
        if (Node* found = findActiveIn(root.get(), name))
            return found;
    return nullptr;
}

int Engine::addSystem(FramePhase phase, System system) {
    const int handle = m_nextSystemHandle++;
    m_systems.push_back({handle, phase, std::move(system)});
    return handle;
}

// Only empties the function. The entry stays until the end of a runPhase, so the index of a phase
// that is running keeps its meaning.
void Engine::removeSystem(int handle) {
    for (auto& entry : m_systems)
        if (entry.handle == handle)
            entry.system = nullptr;
}

void Engine::runPhase(FramePhase phase) {
    // The size is read again at each step: a system added to this phase by another one is appended
    // and still runs in this pass.
    for (size_t i = 0; i < m_systems.size(); ++i) {
        if (m_systems[i].phase != phase || !m_systems[i].system)
            continue;
        // Copied: a system may add or remove systems while it runs.
        System system = m_systems[i].system;
        system();
    }
    std::erase_if(m_systems, [](const SystemEntry& entry) { return !entry.system; });
}

namespace {
void collectLive(Node* node, std::vector<Ref<Component>>& out) {
    for (size_t i = 0; i < node->componentCount(); ++i)
        if (node->component(i)->isActiveAndEnabled())
            out.emplace_back(node->component(i));
    for (size_t i = 0; i < node->childCount(); ++i)
        collectLive(node->child(i), out);
}
} // namespace

// The live components are gathered before the first call, so callbacks can change the tree freely.
// One that an earlier callback switched off or destroyed is skipped.
void Engine::setApplicationPaused(bool paused) {
    m_paused = paused;
    std::vector<Ref<Component>> live;
    for (auto& root : m_roots)
        collectLive(root.get(), live);
    for (auto& ref : live)
        if (Component* component = ref.get(); component && component->isActiveAndEnabled())
            component->OnApplicationPause(paused);
}

void Engine::addRoot(std::unique_ptr<Node> node, int index) {
    // With three roots, index 1 makes the node the second root, while -1 or 7 puts it last.
    const auto position =
        index < 0 || index > static_cast<int>(m_roots.size()) ? m_roots.end() : m_roots.begin() + index;
    m_roots.insert(position, std::move(node));
}

// Passes ownership to the caller, and the node must be a root. A caller that drops the result
// deletes the node.
std::unique_ptr<Node> Engine::takeRoot(Node* node) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [node](auto& root) { return root.get() == node; });
    assert(it != m_roots.end());
    auto owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

void Engine::queueStart(Component* component) {
    m_startQueue.emplace_back(component);
}

// A stored index of 0 or more means the component is already in that walk, which makes a repeated
// call harmless. Components whose callback proved to be the default one stay out.
void Engine::addToUpdate(Component* component) {
    for (int walk = 0; walk < 2; ++walk) {
        if (component->m_walkIndex[walk] >= 0 || component->m_walkNotOverridden[walk])
            continue;
        Walk& w = m_walks[walk];
        component->m_walkIndex[walk] = static_cast<int>(w.list.size());
        w.list.push_back(component);
        ++w.count;
    }
}

// Leaves a hole instead of erasing, so that other stored indices and a running walk stay valid.
// Removing B from A, B, C gives A, null, C with C still at 2; compaction later moves it to 1.
void Engine::removeFromUpdate(Component* component) {
    for (int walk = 0; walk < 2; ++walk) {
        const int index = component->m_walkIndex[walk];
        if (index < 0)
            continue;
        Walk& w = m_walks[walk];
        w.list[static_cast<size_t>(index)] = nullptr;
        component->m_walkIndex[walk] = -1;
        w.hasHoles = true;
        --w.count;
    }
}

void Engine::compactUpdateLists() {
    if (m_updateWalkDepth > 0)
        return;
    for (int walk = 0; walk < 2; ++walk) {
        Walk& w = m_walks[walk];
        if (!w.hasHoles)
            continue;
        std::erase(w.list, nullptr);
        // The survivors have moved forward. With a stale index, removeFromUpdate would clear the
        // slot of another component.
        for (size_t i = 0; i < w.list.size(); ++i)
            w.list[i]->m_walkIndex[walk] = static_cast<int>(i);
        w.hasHoles = false;
    }
}

void Engine::queueDestroy(Object* object) {
    m_destroyQueue.emplace_back(object);
}

// A component starts on the first tick after the one it was enabled in. Those
// enabled during this pass (including by another Start) wait for the next tick.
void Engine::runStarts() {
    if (m_startQueue.empty())
        return;
    // At frame 8, a component enabled in frame 7 starts now, and one enabled in frame 8 stays
    // queued.
    const int64_t frame = m_clock.frameCount;
    for (size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* component = m_startQueue[i].get();
        if (!component || component->m_started || !component->m_live || component->m_destroyPending ||
            component->m_enabledFrame >= frame)
            continue;
        component->m_started = true;
        component->Start();
        // Start may have switched its own component off, which then must not join the walks.
        if (component->m_live)
            addToUpdate(component);
    }
    // A component switched off before its first frame leaves the queue, so an
    // idle screen with hidden panels can sleep; it is queued again when it
    // comes back (Component::refreshLive).
    std::erase_if(m_startQueue, [](const Ref<Component>& ref) {
        if (ref && !ref->m_started && !ref->m_live)
            ref->m_startQueued = false;
        return !ref || ref->m_started || !ref->m_live;
    });
}

void Engine::runUpdates(bool late) {
    // A depth above zero stops compactUpdateLists from shifting entries under the index of this
    // loop.
    ++m_updateWalkDepth;
    const int walk = late ? 1 : 0;
    Walk& w = m_walks[walk];
    // Components added during the walk are appended and wait for the next tick.
    const size_t count = w.list.size();
    for (size_t i = 0; i < count; ++i) {
        // Read from the list at each step, as an earlier callback may have turned this slot into a
        // hole.
        Component* component = w.list[i];
        if (!component || component->m_destroyPending)
            continue;
        if (late)
            component->LateUpdate();
        else
            component->Update();
        // The default callback ran: the component has nothing to do here, ever.
        if (component->m_walkNotOverridden[walk] && component->m_walkIndex[walk] >= 0) {
            // Leaves this walk only, since a component without its own Update may still have a
            // LateUpdate. The index test above keeps count from dropping twice when the callback
            // already removed the component.
            w.list[i] = nullptr;
            component->m_walkIndex[walk] = -1;
            w.hasHoles = true;
            --w.count;
        }
    }
    --m_updateWalkDepth;
    compactUpdateLists();
}

double Engine::idleSeconds() const {
    if (m_frameRequested || !m_startQueue.empty() || !m_destroyQueue.empty())
        return 0;
    for (const Walk& w : m_walks)
        for (const Component* component : w.list)
            if (component && !component->m_destroyPending && component->needsNextFrame())
                return 0;
    const double gameSeconds = m_routines.secondsUntilNextWake();
    if (gameSeconds <= 0)
        return 0;
    // Stopped game time never reaches a timed wake. This is tested after the zero case, so a
    // routine that is due at once still gets its tick.
    if (m_clock.timeScale <= 0)
        return std::numeric_limits<double>::infinity();
    // Converts game time to unscaled time: 3 game seconds at a scale of 0.5 take 6 seconds.
    return gameSeconds / m_clock.timeScale;
}

// Objects destroyed by OnDisable or OnDestroy callbacks of this pass are
// destroyed in the same pass, so nothing destroyed this tick survives it.
void Engine::runDeferredDestruction() {
    while (!m_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        // The swap lets callbacks queue more objects while the batch is walked; the outer loop
        // then picks those up.
        batch.swap(m_destroyQueue);
        for (auto& ref : batch) {
            // Null when the object went with an earlier one of the batch, such as a child after
            // its parent. Both casts then give null and nothing happens.
            Object* object = ref.get();
            if (auto* node = dynamic_cast<Node*>(object))
                destroyNow(node);
            else if (auto* component = dynamic_cast<Component*>(object))
                destroyNow(component);
        }
    }
}

namespace {
void collectSubtree(Node* node, std::vector<Ref<Node>>& out) {
    out.emplace_back(node);
    for (size_t i = 0; i < node->childCount(); ++i)
        collectSubtree(node->child(i), out);
}
} // namespace

void Engine::destroyNow(Node* node) {
    Ref<Node> self(node);
    node->m_destroyPending = true;
    node->m_tearingDown = true;
    node->refreshActiveInHierarchy();

    std::vector<Ref<Node>> subtree;
    collectSubtree(node, subtree);
    // Callbacks can move or destroy nodes, so membership is checked again: a node moved out of the
    // subtree before its turn keeps its components.
    for (auto& ref : subtree)
        if (Node* member = ref.get(); member && (member == node || member->isDescendantOf(node)))
            for (size_t i = 0; i < member->componentCount(); ++i)
                tearDown(member->component(i));

    // A callback may already have destroyed the node, and then the raw pointer must not be used
    // again.
    if (!self)
        return;
    if (Node* parent = node->m_parent) {
        auto& siblings = parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [node](auto& c) { return c.get() == node; });
        // Taken out of the list before it is deleted, so the parent never lists a node that is
        // being destroyed.
        auto owned = std::move(*it);
        siblings.erase(it);
        owned.reset();
        if (!parent->m_tearingDown)
            parent->notifyChildrenChanged();
    } else {
        takeRoot(node);
    }
}

// Torn down while still attached, so OnDestroy can still reach the node.
void Engine::destroyNow(Component* component) {
    tearDown(component);
    component->m_node->detachComponent(component);
}

void Engine::tearDown(Component* component) {
    if (component->m_tornDown)
        return;
    component->m_destroyPending = true;
    // Set before the callbacks run: a nested destroy of the same component returns at the top, and
    // OnDestroy runs at most once. A component that never awoke gets no OnDestroy.
    component->m_tornDown = true;
    component->refreshLive();
    m_routines.stopAllOwnedBy(*component);
    component->m_messageHandlers.clear();
    if (component->m_awoken)
        component->OnDestroy();
}

void Engine::destroyAll() {
    while (!m_roots.empty())
        destroyNow(m_roots.back().get());
    runDeferredDestruction();
    // Callbacks of the deferred pass may have added new roots, so the tree is emptied once more.
    while (!m_roots.empty())
        destroyNow(m_roots.back().get());
    m_destroyQueue.clear();
}
