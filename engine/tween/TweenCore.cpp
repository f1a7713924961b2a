/*
 * Moves a tween through waiting, running and completed as its time is set, and turns time into
 * eased progress. goTo() and completeNow() both take the start values once, before anything is
 * rendered, and both complete through finish(). rewind() lets a completed tween run again.
 */
#include "engine/tween/TweenCore.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

void TweenCore::goTo(double time) {
    if (targetLost())
        m_killed = true;
    if (!alive())
        return;
    m_elapsed = time;
    if (time + kTimeSlack < m_delay)
        return;
    if (!m_started) {
        m_started = true;
        begin();
    }
    // The slack can start a tween just short of its delay; the clamp keeps local time from going
    // negative.
    const double local = std::max(0.0, time - m_delay);
    if (local + kTimeSlack < activeSpan()) {
        render(local);
        return;
    }
    finish();
}

void TweenCore::completeNow() {
    if (targetLost())
        m_killed = true;
    if (!alive())
        return;
    if (!m_started) {
        m_started = true;
        begin();
    }
    finish();
}

// Callbacks run from here may kill this tween; nothing after them assumes it lives.
void TweenCore::finish() {
    renderEnd();
    if (m_killed || m_completed)
        return;
    // Set before the callback, so that a handle used inside it reads as inactive.
    m_completed = true;
    if (m_onComplete)
        m_onComplete();
}

void TweenCore::rewind() {
    if (m_started)
        renderStart();
    m_elapsed = 0;
    m_completed = false;
}

void TweenCore::setTarget(Object* target) {
    m_target = target;
    m_hasTarget = target != nullptr;
    if (auto* node = dynamic_cast<Node*>(target))
        m_targetNode = node;
    else if (auto* component = dynamic_cast<Component*>(target))
        m_targetNode = component->node();
    else
        m_targetNode = nullptr;
}

bool TweenCore::isBoundTo(const Object* object) const {
    // Unbound tweens hold null references, which a null object would otherwise match.
    return object && (m_target.get() == object || m_targetNode.get() == object);
}

double TweenerBase::progressAt(double time) const {
    if (m_duration <= 0)
        return 1;
    // With a duration of 2, time 2.5 is 1.25 loops: loop 1 and t 0.25, which yoyo turns into 0.75.
    const double loop = std::floor(time / m_duration);
    double t = std::clamp(time / m_duration - loop, 0.0, 1.0);
    if (m_loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0)
        t = 1 - t;
    return Easing::evaluate(m_ease, t, m_overshoot);
}
