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
// OnDisable, OnDestroy.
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

    // True only for the component that places a node in a UI tree; its node
    // keeps the first such component at hand (Node::placement), as tree walks
    // ask every node for it.
    virtual bool placesNode() const { return false; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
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
    bool m_enabled = true;
    bool m_live = false;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyPending = false;
    bool m_tornDown = false;
    // Index in the engine's update list while the component is updated, else -1.
    int m_updateIndex = -1;
    int64_t m_enabledFrame = 0;
    std::vector<MessageHandler> m_messageHandlers;
};
