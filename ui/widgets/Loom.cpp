#include "ui/widgets/Loom.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/res/ComponentRegistry.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

VELNOR_COMPONENT(Loom);

namespace {

// Static initialisation runs on the thread that starts the program, which is
// the thread the engine runs on.
const std::thread::id kMainThread = std::this_thread::get_id();

bool onMainThread() {
    return std::this_thread::get_id() == kMainThread;
}

// The background threads: one per action that may run at once. They are
// started on first use and joined when the program ends.
class WorkerPool {
public:
    static WorkerPool& shared() {
        static WorkerPool pool;
        return pool;
    }

    ~WorkerPool() {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    void run(Loom::Action action) {
        {
            std::lock_guard lock(m_lock);
            m_tasks.push_back(std::move(action));
        }
        m_wake.notify_one();
    }

private:
    WorkerPool() {
        for (int i = 0; i < Loom::maxThreads; ++i)
            m_workers.emplace_back([this] { work(); });
    }

    void work() {
        for (;;) {
            Loom::Action action;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                action = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            action();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Loom::Action> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// Admission to the pool. The count is raised under the lock together with the
// check, so that callers on several threads never start more than maxThreads.
std::mutex s_admission;
std::condition_variable s_placeFreed;
std::atomic<int> s_numThreads{0};
std::atomic<int> s_waiting{0};

void runCounted(const Loom::Action& action) {
    try {
        action();
    } catch (const std::exception& error) {
        Debug::LogException(std::string("Loom: a background action failed: ") + error.what());
    } catch (...) {
        Debug::LogException("Loom: a background action failed");
    }
    {
        std::lock_guard lock(s_admission);
        s_numThreads.fetch_sub(1);
    }
    s_placeFreed.notify_one();
}

} // namespace

namespace {

// The current instance, for the main thread.
Ref<Loom> s_current;

} // namespace

Loom* Loom::Current() {
    if (!onMainThread())
        return nullptr;
    if (Loom* loom = s_current.get())
        return loom;
    if (!Engine::hasInstance())
        return nullptr;
    Node* node = Node::create("Loom");
    // Work handed over must not be lost when a scene is replaced.
    node->dontDestroyOnLoad();
    node->addComponent<Loom>();
    return s_current.get();
}

void Loom::QueueOnMainThread(Action action) {
    QueueOnMainThread(std::move(action), 0);
}

// Actions go through the engine's main-thread queue, which exists before any
// instance does, so nothing queued from another thread is lost. Delayed ones
// then wait in the instance's list, which only the main thread touches.
void Loom::QueueOnMainThread(Action action, float time) {
    if (!Engine::hasInstance()) {
        Debug::LogWarning("Loom: no engine runs; a queued action is dropped");
        return;
    }
    if (time == 0) {
        Engine::instance().mainThread().post(std::move(action));
        return;
    }
    if (onMainThread()) {
        if (Loom* loom = Current())
            loom->m_delayed.push_back({Time::time() + time, std::move(action)});
        return;
    }
    Engine::instance().mainThread().post([action = std::move(action), time]() mutable {
        if (Loom* loom = Current())
            loom->m_delayed.push_back({Time::time() + time, std::move(action)});
    });
}

void Loom::RunAsync(Action action) {
    Current();
    {
        std::unique_lock lock(s_admission);
        s_waiting.fetch_add(1);
        s_placeFreed.wait(lock, [] { return s_numThreads.load() < maxThreads; });
        s_waiting.fetch_sub(1);
        s_numThreads.fetch_add(1);
    }
    WorkerPool::shared().run([action = std::move(action)] { runCounted(action); });
}

int Loom::numThreads() {
    return s_numThreads.load();
}

int Loom::waitingCallers() {
    return s_waiting.load();
}

void Loom::Awake() {
    s_current = this;
}

void Loom::OnDisable() {
    if (s_current.get() != this)
        return;
    s_current = nullptr;
    // Delayed work moves to the next instance rather than being lost.
    for (Delayed& item : m_delayed)
        Engine::instance().mainThread().post([item = std::move(item)]() mutable {
            if (Loom* loom = Current())
                loom->m_delayed.push_back(std::move(item));
        });
    m_delayed.clear();
}

void Loom::Update() {
    const double now = Time::time();
    m_running.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_delayed.size(); ++i) {
        if (m_delayed[i].time <= now)
            m_running.push_back(std::move(m_delayed[i]));
        else if (kept++ != i)
            m_delayed[kept - 1] = std::move(m_delayed[i]);
    }
    m_delayed.resize(kept);
    // An action may queue more; those wait in m_delayed for a later frame.
    for (const Delayed& item : m_running)
        item.action();
    m_running.clear();
}
