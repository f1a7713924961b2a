#pragma once

// Tweens: values moved over seconds of scaled game time, in the engine's
// animation phase (after routines, before LateUpdate). A time scale of 0
// freezes them. A new tween or sequence plays at once: it takes its start
// values and makes its first step on the tick after the one it was made in.
// When it ends it is dropped. Main thread only.
//
//     Tweens::to([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.3)
//         .setEase(Ease::InOutBack)
//         .setTarget(owner)
//         .onComplete([] { ... });
//
// A tween bound to a target (setTarget) only calls its getter, setter and
// callbacks while the target lives.

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>
#include <type_traits>

class Object;

class Tweens {
public:
    // Moves the value that `getter` reads (when the tween starts) to `end`
    // over `duration` seconds, handing every step to `setter`. Values of type
    // int step in whole units; float, double, Vec2 and Color move smoothly.
    template <class Getter, class Setter>
    requires Tweenable<std::remove_cvref_t<std::invoke_result_t<Getter>>>
    static Tweener to(Getter getter, Setter setter, std::remove_cvref_t<std::invoke_result_t<Getter>> end,
                      double duration) {
        using T = std::remove_cvref_t<std::invoke_result_t<Getter>>;
        return start<Tweener>(
            std::make_shared<TweenerCore<T>>(std::move(getter), std::move(setter), end, duration));
    }

    static Sequence sequence();
    // Runs `action` after `seconds` of game time.
    static Sequence delayedCall(double seconds, std::function<void()> action);

    // Stops the tweens and sequences bound to `target`, and those bound to a
    // component of it when it is a node, where they stand; with `complete`,
    // each first jumps to its end and runs its completion callbacks. Returns
    // how many were stopped.
    static int kill(const Object* target, bool complete = false);

private:
    template <class Handle>
    static Handle start(std::shared_ptr<TweenCore> core) {
        registerTween(core);
        return Handle(std::move(core));
    }
    static void registerTween(const std::shared_ptr<TweenCore>& core);
};
