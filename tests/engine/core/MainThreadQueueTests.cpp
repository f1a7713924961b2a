/*
 * Checks that actions posted to the queue from any thread run later, on the thread that calls
 * drain, in posting order. Tests post lambdas that record their run in local vectors, then drain
 * and compare.
 */
#include "engine/core/LogCapture.h"
#include "engine/core/MainThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using ::testing::ElementsAre;

namespace {

TEST(MainThreadQueue, DrainRunsEachPostedActionOnceInPostingOrder) {
    MainThreadQueue queue;
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i)
        queue.post([&ran, i] { ran.push_back(i); });

    queue.drain();
    // The second drain finds nothing, since the first one removed what it ran.
    queue.drain();

    EXPECT_THAT(ran, ElementsAre(0, 1, 2));
}

TEST(MainThreadQueue, ActionsPostedDuringADrainWaitForTheNextOne) {
    MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("posted by first"); });
    });
    queue.post([&] { ran.push_back("second"); });

    // A drain takes just what was queued when it began; otherwise an action that posts itself
    // again could keep it from ever returning.
    queue.drain();
    EXPECT_THAT(ran, ElementsAre("first", "second"));
    queue.drain();
    EXPECT_THAT(ran, ElementsAre("first", "second", "posted by first"));
}

TEST(MainThreadQueue, ActionsFromOtherThreadsRunOnTheDrainingThreadInOrder) {
    constexpr int kProducers = 4;
    constexpr int kActionsEach = 1000;
    MainThreadQueue queue;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Written only by actions, which all run on this thread.
    std::vector<std::vector<int>> ranByProducer(kProducers);
    // A plain int is enough as long as the actions stay on the draining thread.
    int ranOffMainThread = 0;
    std::atomic<int> posted{0};

    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kActionsEach; ++i) {
                queue.post([&, p, i] {
                    ranByProducer[p].push_back(i);
                    if (std::this_thread::get_id() != mainThread)
                        ++ranOffMainThread;
                });
                // Counted after post returns, so a total of 4000 means that each action has been
                // queued.
                posted.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    // Drains race with the posts on purpose, as at the start of each frame.
    while (posted.load() < kProducers * kActionsEach)
        queue.drain();
    // Clearing the vector joins the producers; the drain after it picks up actions that came in
    // too late for the last one in the loop.
    producers.clear();
    queue.drain();

    EXPECT_EQ(ranOffMainThread, 0);
    // Order is checked for each producer separately, because the interleaving between threads
    // changes from run to run.
    for (const std::vector<int>& ran : ranByProducer) {
        EXPECT_EQ(ran.size(), size_t(kActionsEach));
        EXPECT_TRUE(std::ranges::is_sorted(ran));
    }
}

TEST(MainThreadQueue, AnEmptyActionIsRefusedWithAnError) {
    MainThreadQueue queue;
    LogCapture capture;

    queue.post({});
    queue.drain();

    // Exactly one error: post reports the empty action and drain adds no second one.
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

} // namespace
