/*
 * Creates sequences and hands new tweens to the engine's tween manager, which also carries out
 * kill().
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"

Sequence Tweens::sequence() {
    return start<Sequence>(std::make_shared<SequenceCore>());
}

Sequence Tweens::delayedCall(double seconds, std::function<void()> action) {
    // For 2 seconds, the interval makes the duration 2 and the callback lands at that end.
    return sequence().appendInterval(seconds).appendCallback(std::move(action));
}

int Tweens::kill(const Object* target, bool complete) {
    return Engine::instance().service<TweenManager>().kill(target, complete);
}

void Tweens::registerTween(const std::shared_ptr<TweenCore>& core) {
    Engine::instance().service<TweenManager>().add(core);
}
