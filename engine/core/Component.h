#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Engine;
class Node;

// Behaviour attached to one node. The node owns it. Callbacks come in this
// order: Awake (once, when the node is first active), OnEnable, Start (on a
// later tick, before the first Update), Update and LateUpdate every tick,
// OnDisable, OnDestroy. A component that does not override Update or
// LateUpdate is dropped from that walk after its first call and costs nothing
// per tick from then on.
class Component : public Object {
public:
    ~Component() override;

    Node* node() const { return m_node; }
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled, on a node that is active in the hierarchy, and not yet torn down.
    bool isActiveAndEnabled() const { return m_live; }
    bool destroyPending() const { return m_destroyPending; }

    // Starts a routine owned by this component; its first step runs before this
    // returns. Fails with an error line when the node is not active.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Registers a handler for text messages addressed to this node by name.
    void registerMessage(std::string method, std::function<void(const std::string&)> handler);

    // Removes the component at the end of the frame.
    static void destroy(Component* component);

    // Whether this component, while it is updated, needs the next tick to come
    // without waiting (it animates, scrolls or polls). A window's loop sleeps
    // only when no updated component and no system needs one. Components that
    // only react to events, messages or their own timed routines say false.
    virtual bool needsNextFrame() const { return true; }

    // Bits naming the engine's own kinds this component is of (see UiKind),
    // so that per-frame walks find them without a cast per component.
    uint8_t kindBits() const { return m_kindBits; }
    // Whether its first-frame step (Start) has run.
    bool started() const { return m_started; }

    // True only for the component that places a node in a UI tree; its node
    // keeps the first such component at hand (Node::placement), as tree walks
    // ask every node for it.
    virtual bool placesNode() const { return false; }

protected:
    Component() = default;
    void addKindBits(uint8_t bits) { m_kindBits |= bits; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults note that they were not overridden, so the engine stops calling them.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // The node was moved under another parent, or to or from the scene roots.
    // Called whether or not the component is live.
    virtual void OnTransformParentChanged() {}
    // A child of the node was added, moved among its siblings, or removed.
    // Called whether or not the component is live.
    virtual void OnTransformChildrenChanged() {}

private:
    friend class Node;
    friend class Engine;
    friend class MessageRouter;

    struct MessageHandler {
        std::string method;
        std::function<void(const std::string&)> handler;
    };

    void refreshLive();
    void awakeIfNeeded();

    Node* m_node = nullptr;
    uint8_t m_kindBits = 0;
    bool m_enabled = true;
    bool m_live = false;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyPending = false;
    bool m_tornDown = false;
    // Index in the engine's Update (0) and LateUpdate (1) walks while the
    // component is in them, else -1; and whether the default callback ran,
    // so the component never joins that walk again.
    int m_walkIndex[2] = {-1, -1};
    bool m_walkNotOverridden[2] = {false, false};
    int64_t m_enabledFrame = 0;
    std::vector<MessageHandler> m_messageHandlers;
};
