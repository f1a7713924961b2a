#pragma once

#include <functional>
#include <mutex>
#include <vector>

// Hands work from any thread to the main thread. The frame loop drains the
// queue at the start of each tick.
class MainThreadQueue {
public:
    using Action = std::function<void()>;

    // May be called from any thread, including from inside an action.
    void post(Action action);

    // Runs, on the calling thread and in posting order, the actions posted
    // before the drain began. Actions posted while it runs wait for the next drain.
    void drain();

private:
    std::mutex m_mutex;
    std::vector<Action> m_pending;
};
