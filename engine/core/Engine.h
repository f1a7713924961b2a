#pragma once

#include "engine/core/MainThreadQueue.h"
#include "engine/core/MessageRouter.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class Component;
class Node;

// Systems that plug into the frame at fixed points of the tick.
enum class FramePhase {
    Input,     // after host messages, before Start/Update
    Animation, // after routines, before LateUpdate (tweens)
    Layout,    // after LateUpdate (pending layout rebuilds)
    Render,    // after layout
};

// The engine instance: the scene tree, the frame loop and the services that
// run inside it. One engine is current at a time; nodes and the static
// accessors (Time, MainThread, ...) use the current one.
//
// One tick:
//   1. time advances;
//   2. main-thread hand-overs and queued messages are delivered;
//   3. Input systems;
//   4. Start for components that have not started, then Update;
//   5. routines waiting for the next frame or for seconds resume;
//   6. Animation systems, then LateUpdate;
//   7. Layout and Render systems;
//   8. end-of-frame routines resume; deferred destruction and scene loads run.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is alive; asserts that there is one.
    static Engine& instance();
    static bool hasInstance();
    // Unique for the lifetime of the process, never reused: state kept per
    // engine outside it can tell a new engine from a destroyed one at the same address.
    int64_t instanceId() const { return m_instanceId; }

    // Runs one tick that advances unscaled time by `seconds`.
    void tick(double seconds);

    FrameClock& clock() { return m_clock; }
    const FrameClock& clock() const { return m_clock; }
    RoutineScheduler& routines() { return m_routines; }
    MainThreadQueue& mainThread() { return m_mainThread; }
    MessageRouter& messages() { return m_messages; }
    SceneManager& scenes() { return m_scenes; }

    size_t rootCount() const { return m_roots.size(); }
    Node* root(size_t index) const;
    // The first active node with this name, searching the roots depth-first.
    Node* findActiveNode(std::string_view name) const;

    // Systems run in the order they were added within their phase.
    using System = std::function<void()>;
    int addSystem(FramePhase phase, System system);
    void removeSystem(int handle);

    // The engine's own instance of a service that another engine library
    // keeps per engine (the pointer event system, the layout queue, the tween
    // manager). Made on first use as T(Engine&), which may add systems;
    // destroyed with the engine, after its nodes. Main thread only.
    template <class T>
    T& service() {
        const std::type_index type(typeid(T));
        for (auto& entry : m_services)
            if (entry.type == type)
                return *static_cast<T*>(entry.object.get());
        auto object = std::make_shared<T>(*this);
        T& made = *object;
        m_services.push_back({type, std::move(object)});
        return made;
    }

    // Tells every live component that the application was paused or resumed.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return m_paused; }
    bool inTick() const { return m_inTick; }

    // Components that the Update walk still calls (those whose Update is their
    // own, or not yet known not to be); for diagnostics and tests.
    size_t updatedComponentCount() const { return m_walks[0].count; }

    // Asks for the next tick to come without waiting; systems call it while
    // they animate. Answered by the next tick.
    void requestNextFrame() { m_frameRequested = true; }
    // Unscaled seconds from now until the engine has work of its own: 0 when
    // something animates or waits for the next frame, the time until the
    // earliest timed routine otherwise, and infinity when only outside
    // events (input, hand-overs from other threads) can give it any.
    double idleSeconds() const;

private:
    friend class Node;
    friend class Component;
    friend class SceneManager;

    struct ServiceEntry {
        std::type_index type;
        std::shared_ptr<void> object;
    };

    struct SystemEntry {
        int handle;
        FramePhase phase;
        System system;
    };

    void addRoot(std::unique_ptr<Node> node, int index);
    std::unique_ptr<Node> takeRoot(Node* node);
    std::vector<std::unique_ptr<Node>>& roots() { return m_roots; }

    void queueStart(Component* component);
    void addToUpdate(Component* component);
    void removeFromUpdate(Component* component);
    void queueDestroy(Object* object);

    // The components one callback walk calls, in the order they joined it.
    struct Walk {
        std::vector<Component*> list;
        size_t count = 0;
        bool hasHoles = false;
    };

    void runPhase(FramePhase phase);
    void runStarts();
    void runUpdates(bool late);
    void compactUpdateLists();
    void runDeferredDestruction();
    void destroyNow(Node* node);
    void destroyNow(Component* component);
    void tearDown(Component* component);
    void destroyAll();

    FrameClock m_clock;
    RoutineScheduler m_routines;
    MainThreadQueue m_mainThread;
    MessageRouter m_messages;
    SceneManager m_scenes;

    std::vector<std::unique_ptr<Node>> m_roots;
    Walk m_walks[2];
    int m_updateWalkDepth = 0;
    bool m_frameRequested = false;
    std::vector<Ref<Component>> m_startQueue;
    std::vector<Ref<Object>> m_destroyQueue;
    std::vector<SystemEntry> m_systems;
    std::vector<ServiceEntry> m_services;
    int m_nextSystemHandle = 1;
    bool m_paused = false;
    bool m_inTick = false;
    int64_t m_instanceId;
};
