#pragma once

#include <cstdint>

// Frame time of the current engine. Game time is scaled by the time scale
// (0 freezes it, and with it every timed wait and tween); unscaled time is not.
class Time {
public:
    static double time();
    static double deltaTime();
    static double unscaledTime();
    static double unscaledDeltaTime();
    static double timeScale();
    static void setTimeScale(double scale);
    static int64_t frameCount();
    // Frames per second the real-time driver aims at; 0 or less: as fast as possible.
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
};

// The clock state one engine keeps; Time reads the current engine's.
struct FrameClock {
    double time = 0.0;
    double deltaTime = 0.0;
    double unscaledTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double timeScale = 1.0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;

    void advance(double unscaledSeconds) {
        unscaledDeltaTime = unscaledSeconds;
        unscaledTime += unscaledSeconds;
        deltaTime = unscaledSeconds * timeScale;
        time += deltaTime;
        ++frameCount;
    }
};
