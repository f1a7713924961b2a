#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>
#include <vector>

// Hands work from background threads to the main thread, and runs work on a
// small pool of background threads.
//
// QueueOnMainThread and RunAsync may be called from any thread. Queued actions
// run on the main thread at the start of the next frame, in queue order and
// never under a lock; an action with a delay runs in the Loom's Update on the
// first frame at least that much game time later (measured from the frame
// that received it, for other threads). RunAsync runs at most maxThreads
// actions at once and makes its caller wait for a free place.
class Loom : public Component {
public:
    using Action = std::function<void()>;

    static constexpr int maxThreads = 5;

    // The instance, for the main thread (other threads get null). It is set up
    // on first use while an engine runs: a node named "Loom" with this
    // component, kept across scene loads. A Loom made another way becomes the
    // instance at creation; a disabled one stops being it, and the next use
    // sets up a fresh one.
    static Loom* Current();

    static void QueueOnMainThread(Action action);
    // With a delay of 0, the same as without one.
    static void QueueOnMainThread(Action action, float time);
    // Runs the action on a background thread once fewer than maxThreads run.
    // An exception thrown by the action is logged.
    static void RunAsync(Action action);

    // Background actions running now, and callers of RunAsync waiting for a place.
    static int numThreads();
    static int waitingCallers();

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;
    // Hand-overs wake the loop through the main-thread queue; delayed actions need the clock.
    bool needsNextFrame() const override { return !m_delayed.empty(); }

private:
    struct Delayed {
        double time;
        Action action;
    };

    std::vector<Delayed> m_delayed;
    // Kept between frames so that a frame with nothing due allocates nothing.
    std::vector<Delayed> m_running;
};
