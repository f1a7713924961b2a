#pragma once

#include <cstdint>
#if __has_include(<coroutine>)
#include <coroutine>
#else
// Emscripten's C++ library (the web build) has coroutines only under their
// Technical Specification names, which its compiler also accepts.
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::suspend_always;
} // namespace std
#endif

class RoutineScheduler;

// A frame-stepped routine: a coroutine started on a component, which owns it.
//
//     Routine Loader::load() {
//         step1();
//         co_await WaitForSeconds{0.1};
//         step2();
//     }
//     startRoutine(load());
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept
        : m_handle(other.m_handle) {
        other.m_handle = nullptr;
    }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (m_handle)
            m_handle.destroy();
    }

    // Hands the coroutine frame over to the caller, who now destroys it.
    Handle release() {
        Handle handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    explicit Routine(Handle handle)
        : m_handle(handle) {}
    Handle m_handle;
};

// Identifies a started routine; stays valid (and harmless) after it ends.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class RoutineWait { NextFrame, EndOfFrame, Seconds };

struct RoutineAwaiter {
    RoutineWait wait;
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// Resumes in step 5 of the next tick.
struct NextFrame : RoutineAwaiter {
    NextFrame()
        : RoutineAwaiter{RoutineWait::NextFrame} {}
};

// Resumes at the end of the current tick, after rendering.
struct EndOfFrame : RoutineAwaiter {
    EndOfFrame()
        : RoutineAwaiter{RoutineWait::EndOfFrame} {}
};

// Resumes on the first tick at which at least this much scaled game time has passed.
struct WaitForSeconds : RoutineAwaiter {
    explicit WaitForSeconds(double s)
        : RoutineAwaiter{RoutineWait::Seconds, s} {}
};
