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

struct Loom::Queues {
    struct Delayed {
        double time;
        Action action;
    };

    std::mutex actionsLock;
    std::vector<Action> actions;
    std::mutex delayedLock;
    std::vector<Delayed> delayed;
    // The game time of the last frame, for actions delayed from other threads.
    std::atomic<double> gameTime{0};

    // Scratch lists of the main thread, swapped with the lists above while their
    // actions run, so that a frame with nothing new allocates nothing.
    std::vector<Action> running;
    std::vector<Delayed> runningDelayed;
};

namespace {

// The current instance, for the main thread; its queues are guarded by the lock.
Ref<Loom> s_current;
std::mutex s_currentLock;

} // namespace

std::shared_ptr<Loom::Queues> Loom::s_currentQueues;

std::shared_ptr<Loom::Queues> Loom::currentQueues() {
    std::lock_guard lock(s_currentLock);
    return s_currentQueues;
}

void Loom::setCurrent(Loom* loom) {
    s_current = loom;
    std::lock_guard lock(s_currentLock);
    s_currentQueues = loom ? loom->m_queues : nullptr;
}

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

void Loom::QueueOnMainThread(Action action, float time) {
    const bool main = onMainThread();
    if (main)
        Current();
    const std::shared_ptr<Queues> queues = currentQueues();
    if (!queues) {
        Debug::LogWarning("Loom: no instance runs on the main thread; a queued action is dropped");
        return;
    }
    if (time == 0) {
        std::lock_guard lock(queues->actionsLock);
        queues->actions.push_back(std::move(action));
        return;
    }
    const double now = main ? Time::time() : queues->gameTime.load();
    std::lock_guard lock(queues->delayedLock);
    queues->delayed.push_back({now + time, std::move(action)});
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
    m_queues = std::make_shared<Queues>();
    m_queues->gameTime = Time::time();
    setCurrent(this);
}

void Loom::OnDisable() {
    if (s_current.get() == this)
        setCurrent(nullptr);
}

void Loom::Update() {
    Queues& queues = *m_queues;
    const double now = Time::time();
    queues.gameTime = now;

    queues.running.clear();
    {
        std::lock_guard lock(queues.actionsLock);
        std::swap(queues.running, queues.actions);
    }
    for (const Action& action : queues.running)
        action();
    queues.running.clear();

    queues.runningDelayed.clear();
    {
        std::lock_guard lock(queues.delayedLock);
        size_t kept = 0;
        for (size_t i = 0; i < queues.delayed.size(); ++i) {
            if (queues.delayed[i].time <= now)
                queues.runningDelayed.push_back(std::move(queues.delayed[i]));
            else if (kept++ != i)
                queues.delayed[kept - 1] = std::move(queues.delayed[i]);
        }
        queues.delayed.resize(kept);
    }
    for (const Queues::Delayed& item : queues.runningDelayed)
        item.action();
    queues.runningDelayed.clear();
}
