/*
 * Drives a component's life through flags: awakeIfNeeded sets m_awoken, and refreshLive folds the
 * enabled, awoken, torn-down and node-active states into m_live, acting only when the result
 * changes. Going live queues Start or, once started, rejoins the updates; going dead leaves them.
 * Routines and destruction are handed to the engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

Component::~Component() = default;

void Component::Update() {
    m_walkNotOverridden[0] = true;
}

void Component::LateUpdate() {
    m_walkNotOverridden[1] = true;
}

Engine& Component::engine() const {
    return m_node->engine();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    refreshLive();
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!m_node->activeInHierarchy() || m_tornDown) {
        Debug::LogError("Cannot start a routine: node \"" + m_node->name() + "\" is not active");
        return {};
    }
    return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
    engine().routines().stopAllOwnedBy(*this);
}

void Component::registerMessage(std::string method, std::function<void(const std::string&)> handler) {
    // A repeated method name replaces its handler, so each name keeps one entry.
    for (auto& entry : m_messageHandlers) {
        if (entry.method == method) {
            entry.handler = std::move(handler);
            return;
        }
    }
    m_messageHandlers.push_back({std::move(method), std::move(handler)});
}

void Component::destroy(Component* component) {
    if (!component || component->m_destroyPending)
        return;
    // Marked before queueing, so a second destroy of the same component returns early.
    component->m_destroyPending = true;
    component->engine().queueDestroy(component);
}

void Component::awakeIfNeeded() {
    if (m_awoken || m_tornDown || !m_node->activeInHierarchy())
        return;
    // Set before the call, so a nested call from within Awake does nothing.
    m_awoken = true;
    Awake();
}

void Component::refreshLive() {
    const bool target = m_enabled && m_awoken && !m_tornDown && m_node->activeInHierarchy();
    if (target == m_live)
        return;
    // Stored before the callbacks, so a setEnabled inside OnEnable or OnDisable compares against
    // the new state.
    m_live = target;
    Engine& owner = engine();
    if (target) {
        if (m_started) {
            owner.addToUpdate(this);
        } else if (!m_startQueued) {
            // While this is set, disabling and enabling again does not queue a second Start.
            m_startQueued = true;
            m_enabledFrame = owner.clock().frameCount;
            owner.queueStart(this);
        }
        OnEnable();
    } else {
        owner.removeFromUpdate(this);
        // Routines end with their node's activity, not with the component's own switch.
        if (m_tornDown || !m_node->activeInHierarchy())
            owner.routines().stopAllOwnedBy(*this);
        OnDisable();
    }
}
