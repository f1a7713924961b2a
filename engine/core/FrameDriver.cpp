/*
 * Drives Engine::tick either in fixed steps or by the steady clock, sleeping between ticks for a
 * frame or for as long as the engine is idle.
 */
#include "engine/core/FrameDriver.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

void SteppingDriver::step(int ticks) {
    for (int i = 0; i < ticks; ++i)
        m_engine.tick(m_tickSeconds);
}

void SteppingDriver::runFor(double seconds, const std::function<bool()>& stop) {
    // The margin absorbs rounding: ten ticks of 0.1 add up to slightly less than 1.0 and would
    // otherwise need an eleventh.
    const double end = m_engine.clock().unscaledTime + seconds - 1e-9;
    while (m_engine.clock().unscaledTime < end && !(stop && stop()))
        m_engine.tick(m_tickSeconds);
}

void RealTimeDriver::run(const std::function<bool()>& pump, const std::function<void()>& after,
                         const Wait& wait) {
    using Clock = std::chrono::steady_clock;
    // A long stall (a debugger, a suspended laptop) must not arrive as one huge step.
    constexpr double kLongestTick = 0.25;
    auto last = Clock::now();
    double slept = 0;
    while (pump()) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        // Time slept on purpose is let through and only the excess is capped: after a 5 second
        // sleep a tick may advance 5.25, otherwise 0.25.
        m_engine.tick(std::min(elapsed, slept + kLongestTick));
        slept = 0;
        if (after)
            after();
        const int fps = m_engine.clock().targetFrameRate;
        const double frame = fps > 0 ? 1.0 / fps : 0.0;
        const double idle = wait ? m_engine.idleSeconds() : 0.0;
        if (idle > frame) {
            const auto before = Clock::now();
            const double passed = std::chrono::duration<double>(before - now).count();
            // Idle time counts from now, so what the tick and after have used is deducted.
            wait(idle - passed);
            slept = std::chrono::duration<double>(Clock::now() - now).count();
        } else if (fps > 0) {
            std::this_thread::sleep_until(
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame)));
        }
    }
}
