#pragma once

#include <functional>

class Engine;

// Runs ticks of one fixed length back to back, as fast as the machine allows:
// tests and headless runs, where game time must not depend on the machine.
class SteppingDriver {
public:
    SteppingDriver(Engine& engine, double tickSeconds)
        : m_engine(engine)
        , m_tickSeconds(tickSeconds) {}

    void step(int ticks = 1);
    // Steps until at least `seconds` of unscaled time have passed or `stop` says so.
    void runFor(double seconds, const std::function<bool()>& stop = {});

private:
    Engine& m_engine;
    double m_tickSeconds;
};

// Runs ticks in real time, paced to the engine's target frame rate. Given a
// way to wait for platform events, it sleeps while the engine is idle (see
// Engine::idleSeconds) until an event comes or the engine's next timer is due,
// instead of ticking at the frame rate; the tick after a sleep advances time by
// what was slept.
class RealTimeDriver {
public:
    // Blocks until a platform event is pending or the seconds (maybe
    // infinite) have passed.
    using Wait = std::function<void(double seconds)>;

    explicit RealTimeDriver(Engine& engine)
        : m_engine(engine) {}

    // Before each tick `pump` handles platform events and returns false to
    // stop; `after` runs after each tick (presenting the frame).
    void run(const std::function<bool()>& pump, const std::function<void()>& after = {},
             const Wait& wait = {});

private:
    Engine& m_engine;
};
