/*
 * Exercises both directions of Loom: actions queued for the main thread, with or without a delay,
 * and actions run on background threads up to a fixed number. The main-thread tests advance the
 * engine by ticks, since queued actions run inside a tick. The background tests synchronise
 * through Signal, which guards the variables shared with the workers.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "ui/widgets/Loom.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Waits, at most a few seconds, until `done` holds; the threads that change
// what it reads call notify().
class Signal {
public:
    // The condition is evaluated with the mutex held, so it may read plain variables that are
    // written through change(). After five seconds it is evaluated one last time and that result
    // is returned.
    bool waitFor(const std::function<bool()>& done) {
        std::unique_lock lock(m_mutex);
        // Rechecked every millisecond for conditions no thread notifies.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (m_changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                                  std::chrono::milliseconds(1))) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline)
                return done();
        }
        return true;
    }
    // Applies the change under the mutex and notifies after releasing it, so a woken thread can
    // take the lock at once. `apply` must not use the same Signal, as the mutex is not recursive.
    template <class Change>
    void change(Change&& apply) {
        {
            std::lock_guard lock(m_mutex);
            apply();
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class LoomTest : public ::testing::Test {
protected:
    void step(int ticks = 1, double seconds = 1.0 / 30) {
        for (int i = 0; i < ticks; ++i)
            engine.tick(seconds);
    }

    Engine engine;
};

TEST_F(LoomTest, QueuedActionsRunOnTheMainThreadWhenTheirTimeHasCome) {
    // The delay of 1 s is counted in ticks of 0.25 s: three make 0.75 s and leave the action
    // waiting, the fourth makes it due.
    std::vector<const char*> ran;
    Loom::QueueOnMainThread([&] { ran.push_back("now"); });
    Loom::QueueOnMainThread([&] { ran.push_back("later"); }, 1);
    EXPECT_TRUE(ran.empty());
    step(1, 0.25);
    EXPECT_EQ(ran, std::vector<const char*>{"now"});
    step(2, 0.25);
    EXPECT_EQ(ran.size(), 1u) << "0.75 s later";
    step(1, 0.25);
    EXPECT_EQ(ran, (std::vector<const char*>{"now", "later"}));

    Loom::QueueOnMainThread([&] { ran.push_back("frozen"); }, 1);
    Time::setTimeScale(0);
    // 60 ticks are two seconds, twice the delay, yet the action stays queued.
    step(60);
    EXPECT_EQ(ran.size(), 2u) << "no game time passes while the time scale is 0";
}

TEST_F(LoomTest, ActionsQueuedOnOtherThreadsRunOnTheMainThread) {
    // Makes sure the main thread has its instance before the worker starts; the next test covers
    // the case without this call.
    ASSERT_NE(Loom::Current(), nullptr);
    std::thread::id ranOn;
    std::thread worker([&] {
        EXPECT_EQ(Loom::Current(), nullptr) << "the instance is the main thread's";
        Loom::QueueOnMainThread([&] { ranOn = std::this_thread::get_id(); });
    });
    // Joined before the tick, so the action is certainly queued when the main thread looks for it.
    worker.join();
    step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(LoomTest, ActionsQueuedFromAnotherThreadBeforeAnyInstanceExistStillRun) {
    std::vector<const char*> ran;
    std::thread worker([&] {
        Loom::QueueOnMainThread([&] { ran.push_back("now"); });
        Loom::QueueOnMainThread([&] { ran.push_back("later"); }, 0.5f);
    });
    worker.join();
    step();
    EXPECT_EQ(ran, std::vector<const char*>{"now"});
    // 20 ticks of 1/30 s are about 0.67 s, past the delay of 0.5 s.
    step(20);
    EXPECT_EQ(ran, (std::vector<const char*>{"now", "later"}));
}

TEST_F(LoomTest, DelayedActionsOutliveTheInstanceThatHeldThem) {
    std::vector<const char*> ran;
    Loom::QueueOnMainThread([&] { ran.push_back("later"); }, 0.5f);
    // Disables the instance while the action is still waiting, so the pending action must not be
    // lost with it.
    Loom::Current()->setEnabled(false);
    step(20);
    EXPECT_EQ(ran, std::vector<const char*>{"later"}) << "a fresh instance took the action over";
}

TEST_F(LoomTest, ASixthRunAsyncWaitsForAPlace) {
    Signal signal;
    int running = 0;
    int mostAtOnce = 0;
    int released = 0;
    bool sixthRan = false;
    bool sixthReturned = false;
    // Each blocking action takes one release to end.
    const auto blocking = [&] {
        int ticket = 0;
        // The first action gets ticket 1 and the fifth ticket 5, so `released` = 1 ends just the
        // first and `released` = maxThreads ends them all.
        signal.change([&] {
            mostAtOnce = std::max(mostAtOnce, ++running);
            ticket = running;
        });
        signal.waitFor([&] { return released >= ticket; });
        signal.change([&] { --running; });
    };
    for (int i = 0; i < Loom::maxThreads; ++i)
        Loom::RunAsync(blocking);
    ASSERT_TRUE(signal.waitFor([&] { return running == Loom::maxThreads; }));

    // RunAsync blocks its caller while every place is taken, so the sixth call needs a thread of
    // its own; on the main thread the test could not go on to release a place.
    std::thread caller([&] {
        Loom::RunAsync([&] { signal.change([&] { sixthRan = true; }); });
        signal.change([&] { sixthReturned = true; });
    });
    // waitingCallers() changes without a notification from this Signal, so the wait relies on its
    // periodic recheck.
    ASSERT_TRUE(signal.waitFor([] { return Loom::waitingCallers() == 1; }));
    EXPECT_FALSE(sixthRan);
    EXPECT_FALSE(sixthReturned);

    signal.change([&] { released = 1; });
    EXPECT_TRUE(signal.waitFor([&] { return sixthRan && sixthReturned; }));
    caller.join();
    signal.change([&] { released = Loom::maxThreads; });
    // The actions refer to this test's locals, so their threads have to be finished before it
    // returns.
    EXPECT_TRUE(signal.waitFor([] { return Loom::numThreads() == 0; }));
    EXPECT_EQ(mostAtOnce, Loom::maxThreads);
}

TEST_F(LoomTest, AFailingActionIsLoggedAndFreesItsPlace) {
    LogCapture log;
    Signal signal;
    Loom::RunAsync([] { throw std::runtime_error("no network"); });
    // The log is read once no thread is counted, so the exception has to be logged before the
    // place is given back. Had it left the thread, it would have ended the process.
    EXPECT_TRUE(signal.waitFor([] { return Loom::numThreads() == 0; }));
    EXPECT_TRUE(log.contains(LogLevel::Exception, "no network"));
}

} // namespace
