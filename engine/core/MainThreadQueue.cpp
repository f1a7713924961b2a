/*
 * Moves posted actions through one locked list, which each drain empties with a single swap.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/Log.h"

void MainThreadQueue::post(Action action) {
    if (!action) {
        Debug::LogError("MainThreadQueue: an empty action was posted");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(action));
    }
    wake();
}

void MainThreadQueue::drain() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
    }
    // The lock is already released, so an action can post again without deadlocking.
    for (Action& action : batch)
        action();
}
