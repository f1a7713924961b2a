/*
 * Advances the listed tweens once a frame and drops those that have ended or moved into a
 * sequence. update() and kill() both walk by index up to a count taken beforehand, because
 * callbacks may append to the list in the middle of a walk. Removal waits for the end of update().
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <algorithm>

TweenManager::TweenManager(Engine& engine)
    : m_engine(engine) {
    engine.addSystem(FramePhase::Animation, [this] { update(); });
}

void TweenManager::add(std::shared_ptr<TweenCore> tween) {
    tween->setCreatedFrame(Time::frameCount());
    m_tweens.push_back(std::move(tween));
    m_engine.requestNextFrame();
}

// Tweens are only flagged while the list is walked, never removed, so that
// callbacks may start, kill or nest tweens at any point of the walk.
void TweenManager::update() {
    if (m_tweens.empty())
        return;
    const double seconds = Time::deltaTime();
    const int64_t frame = Time::frameCount();
    // While game time is frozen nothing advances, but killed tweens are still dropped below.
    if (seconds > 0) {
        const size_t count = m_tweens.size();
        for (size_t i = 0; i < count; ++i) {
            TweenCore* tween = m_tweens[i].get();
            if (tween->nested() || !tween->playing() || tween->createdFrame() >= frame)
                continue;
            tween->advance(seconds);
            if (tween->completed())
                tween->kill();
        }
    }
    // A nested tween is held by its sequence, so the manager can let go of it.
    std::erase_if(m_tweens,
                  [](const std::shared_ptr<TweenCore>& tween) { return tween->nested() || !tween->alive(); });
    if (!m_tweens.empty())
        m_engine.requestNextFrame();
}

int TweenManager::kill(const Object* target, bool complete) {
    int stopped = 0;
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* tween = m_tweens[i].get();
        // A callback run by an earlier completion may already have killed this tween; the check
        // keeps it out of the count.
        if (tween->nested() || !tween->alive() || !tween->isBoundTo(target))
            continue;
        if (complete)
            tween->completeNow();
        tween->kill();
        ++stopped;
    }
    return stopped;
}
