#pragma once

#include <atomic>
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

    // A frame loop that sleeps between ticks sets this; every post calls it on
    // the posting thread, so that the loop wakes for the hand-over. It must be
    // safe to call from any thread. Null when no loop sleeps.
    using Wakeup = void (*)();
    static void setWakeup(Wakeup wakeup) { s_wakeup.store(wakeup); }
    // Wakes a sleeping frame loop, for hand-overs that keep their own flag.
    static void wake() {
        if (Wakeup wakeup = s_wakeup.load())
            wakeup();
    }

private:
    std::mutex m_mutex;
    std::vector<Action> m_pending;
    static inline std::atomic<Wakeup> s_wakeup = nullptr;
};
