#pragma once

// Internal to the tween library; see Tweens.h.

#include "engine/tween/TweenCore.h"

#include <cstdint>
#include <memory>
#include <vector>

class Object;

class Engine;

// The running tweens of an engine (its service), advanced by scaled game time
// in the engine's animation phase; while any runs, the engine ticks without
// waiting. Main thread only.
class TweenManager {
public:
    explicit TweenManager(Engine& engine);

    // Starts driving a new tween; it first advances on the next tick.
    void add(std::shared_ptr<TweenCore> tween);
    // Kills the running tweens bound to `target`, completing each first when
    // `complete` is set. Tweens started while this runs are left alone.
    int kill(const Object* target, bool complete);

private:
    void update();

    Engine& m_engine;
    std::vector<std::shared_ptr<TweenCore>> m_tweens;
};
