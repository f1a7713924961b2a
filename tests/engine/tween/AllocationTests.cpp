/*
 * Replaces the global new and delete for the whole test program, so that a test can count the
 * allocations made while a piece of work runs. The operators go through allocate(), which counts
 * only while s_counting is set, and allocationsDuring() resets, switches and reads the counter.
 */
#include "TweenTestSupport.h"
#include "engine/tween/Tweens.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

// Counts the allocations of this test program while counting is switched on.
namespace {
std::atomic<bool> s_counting{false};
std::atomic<int> s_allocations{0};

void* allocate(std::size_t size) {
    if (s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Memory comes from malloc, so each replaced form of delete has to hand it to free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

int allocationsDuring(const std::function<void()>& work) {
    s_allocations = 0;
    s_counting = true;
    work();
    s_counting = false;
    return s_allocations;
}

TEST_F(TweenTest, FramesAllocateNothingWhetherIdleOrTweening) {
    // The first tween hooks the manager into this engine; let it finish.
    float value = 0;
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.05);
    // Three ticks make 0.1 s, enough to finish the 0.05 s tween.
    step(3);
    EXPECT_EQ(allocationsDuring([&] { step(5); }), 0) << "idle frames";

    Node* node = Node::create("target");
    Tweens::to([&] { return value; }, [&](float v) { value = v; }, 0.0f, 1.0).setTarget(node);
    Tweens::sequence()
        .append(Tweens::to([&] { return value; }, [&](float v) { value = v; }, 2.0f, 1.0))
        .appendInterval(0.5)
        .setTarget(node);
    // The first step of the new tweens is left out of the count.
    step();
    EXPECT_EQ(allocationsDuring([&] { step(5); }), 0) << "frames with running tweens";
}

} // namespace
