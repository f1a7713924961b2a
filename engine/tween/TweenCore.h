#pragma once

// Internal to the tween library: the state behind the Tween handles. Code
// outside engine/tween uses Tweens.h.

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenValue.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>

class Node;

enum class LoopType {
    // Each loop starts again from the start value.
    Restart,
    // Every other loop runs backwards, from the end value to the start value.
    Yoyo,
};

// One tween or sequence. Time runs from 0 at its start, through its delay,
// to its span; moving to a time applies the values of that time and fires
// what was passed on the way.
class TweenCore {
public:
    // Frame times are sums of binary fractions such as 1/30; without a little
    // slack a tween of 0.2 s at 30 ticks per second could end a tick late.
    static constexpr double kTimeSlack = 1e-7;
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    virtual ~TweenCore() = default;

    void advance(double seconds) { goTo(m_elapsed + seconds); }
    void goTo(double time);
    // Jumps to the end and completes, firing what remains on the way.
    void completeNow();
    // Back to time 0 with the start values applied; the start values taken
    // when it first started are kept.
    void rewind();

    // Delay plus the active part; kForever for endless loops.
    double span() const { return m_delay + activeSpan(); }

    void setTarget(Object* target);
    // True for a tween bound to `object`, or to a component of the node `object`.
    bool isBoundTo(const Object* object) const;
    // The tween was bound to a target that has since been destroyed.
    bool targetLost() const { return m_hasTarget && !m_target; }

    // A tween's span is fixed once it is placed in a sequence.
    void setDelay(double seconds) {
        assert(!m_nested && "set the delay before placing the tween in a sequence");
        m_delay = seconds > 0 ? seconds : 0;
    }
    void setOnComplete(std::function<void()> action) { m_onComplete = std::move(action); }

    // A killed tween never moves again; the manager drops it.
    bool killed() const { return m_killed; }
    void kill() { m_killed = true; }
    bool playing() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }
    // Owned and driven by a sequence rather than by the manager.
    bool nested() const { return m_nested; }
    void setNested() { m_nested = true; }
    // The frame the tween was made in: it first advances on the next one.
    int64_t createdFrame() const { return m_createdFrame; }
    void setCreatedFrame(int64_t frame) { m_createdFrame = frame; }

    bool started() const { return m_started; }
    bool completed() const { return m_completed; }
    bool alive() const { return !m_killed && !m_completed && !targetLost(); }

protected:
    virtual double activeSpan() const = 0;
    // Takes the start values; called once, when the delay has passed.
    virtual void begin() = 0;
    // Applies the state at `time` in [0, activeSpan()).
    virtual void render(double time) = 0;
    // Applies the end state.
    virtual void renderEnd() = 0;
    // Applies the start state again; only called after begin().
    virtual void renderStart() = 0;

private:
    void finish();

    Ref<Object> m_target;
    Ref<Node> m_targetNode;
    bool m_hasTarget = false;
    double m_delay = 0;
    double m_elapsed = 0;
    bool m_started = false;
    bool m_completed = false;
    std::function<void()> m_onComplete;
    bool m_killed = false;
    bool m_playing = true;
    bool m_nested = false;
    int64_t m_createdFrame = 0;
};

// The untyped settings of a value tween.
class TweenerBase : public TweenCore {
public:
    explicit TweenerBase(double duration)
        : m_duration(duration > 0 ? duration : 0) {}

    void setEase(Ease ease, double overshoot) {
        m_ease = ease;
        m_overshoot = overshoot;
    }
    void setSnapping(bool snapping) { m_snapping = snapping; }
    // A count below 0 loops for ever; 0 counts as 1.
    void setLoops(int count, LoopType type) {
        assert(!nested() && "set the loops before placing the tween in a sequence");
        m_loops = count == 0 ? 1 : count;
        m_loopType = type;
    }

protected:
    double activeSpan() const override { return m_loops < 0 ? kForever : m_duration * m_loops; }
    // The eased progress at `time`.
    double progressAt(double time) const;
    // An even number of yoyo loops ends where it started.
    bool endsAtStart() const { return m_loopType == LoopType::Yoyo && m_loops > 0 && m_loops % 2 == 0; }

    double m_duration;
    Ease m_ease = Easing::kDefault;
    double m_overshoot = Easing::kDefaultOvershoot;
    bool m_snapping = false;
    int m_loops = 1;
    LoopType m_loopType = LoopType::Restart;
};

// A tween of one value through a getter and a setter.
template <Tweenable T>
class TweenerCore final : public TweenerBase {
public:
    TweenerCore(std::function<T()> getter, std::function<void(T)> setter, T end, double duration)
        : TweenerBase(duration)
        , m_getter(std::move(getter))
        , m_setter(std::move(setter))
        , m_end(end) {}

protected:
    void begin() override { m_start = m_getter(); }
    void render(double time) override { set(TweenValue<T>::lerp(m_start, m_end, progressAt(time))); }
    void renderEnd() override { set(endsAtStart() ? m_start : m_end); }
    void renderStart() override { set(m_start); }

private:
    void set(T value) { m_setter(m_snapping ? TweenValue<T>::snap(value) : value); }

    std::function<T()> m_getter;
    std::function<void(T)> m_setter;
    T m_start{};
    T m_end;
};
