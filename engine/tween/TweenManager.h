#pragma once

// Internal to the tween library; see Tweens.h.

#include "engine/tween/TweenCore.h"

#include <cstdint>
#include <memory>
#include <vector>

class Object;

// The running tweens of the current engine, advanced by scaled game time in
// the engine's animation phase. Main thread only.
class TweenManager {
public:
    // The manager of the current engine. The first use with an engine hooks
    // the manager into its frame and drops the tweens of an earlier engine.
    static TweenManager& current();

    // Starts driving a new tween; it first advances on the next tick.
    void add(std::shared_ptr<TweenCore> tween);
    // Kills the running tweens bound to `target`, completing each first when
    // `complete` is set. Tweens started while this runs are left alone.
    int kill(const Object* target, bool complete);

private:
    void update();

    std::vector<std::shared_ptr<TweenCore>> m_tweens;
    int64_t m_engineId = 0;
};
