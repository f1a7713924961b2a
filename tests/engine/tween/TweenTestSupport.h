#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A component whose value tweens move, so that tests can bind tweens to a
// target that can be destroyed, and act from inside a tick.
class Meter : public Component {
public:
    float value = 0;
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate)
            onUpdate();
    }
};

// An engine stepped by fixed ticks, and a journal of what happened at which tick.
class TweenTest : public ::testing::Test {
protected:
    void step(int ticks = 1, double seconds = 1.0 / 30.0) {
        for (int i = 0; i < ticks; ++i) {
            ++tickCount;
            engine.tick(seconds);
        }
    }
    // Records `what` with the number of the tick it happened in (0: before the first).
    void note(const std::string& what) { journal.push_back(std::to_string(tickCount) + ":" + what); }

    Engine engine;
    int tickCount = 0;
    std::vector<std::string> journal;
};
