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
    const double end = m_engine.clock().unscaledTime + seconds - 1e-9;
    while (m_engine.clock().unscaledTime < end && !(stop && stop()))
        m_engine.tick(m_tickSeconds);
}

void RealTimeDriver::run(const std::function<bool()>& pump, const std::function<void()>& after) {
    using Clock = std::chrono::steady_clock;
    // A long stall (a debugger, a suspended laptop) must not arrive as one huge step.
    constexpr double kLongestTick = 0.25;
    auto last = Clock::now();
    while (pump()) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        m_engine.tick(std::min(elapsed, kLongestTick));
        if (after)
            after();
        const int fps = m_engine.clock().targetFrameRate;
        if (fps > 0) {
            const auto deadline =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(deadline);
        }
    }
}
