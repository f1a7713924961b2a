#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>

class Object;
class SequenceCore;
class TweenerBase;

// A handle to a tween or a sequence. It does not keep the tween alive: once the
// tween has completed, been killed or lost its target, the handle reads as
// inactive and its operations do nothing. A default handle refers to nothing.
//
// A tween placed in a sequence is driven by the sequence; play, pause, restart
// and kill belong to the sequence then.
class Tween {
public:
    Tween() = default;

    bool isActive() const;
    bool isPlaying() const;
    void play();
    void pause();
    // Rewinds to the start values and plays again from time 0.
    void restart();
    // Stops the tween where it stands; with `complete`, first jumps to the end
    // and runs the completion callbacks.
    void kill(bool complete = false);

protected:
    explicit Tween(std::shared_ptr<TweenCore> core)
        : m_core(std::move(core)) {}
    TweenCore* core() const;

private:
    friend class Sequence;

    std::weak_ptr<TweenCore> m_core;
};

// Settings that every kind of tween takes, returning the handle for chaining.
template <class Self>
class TweenSettings : public Tween {
public:
    // Binds the tween to a node or component: the tween stops, without
    // completing, once the target is destroyed, and Tweens::kill(target) stops
    // it. A tween bound to a component is also stopped by Tweens::kill(its node).
    Self& setTarget(Object* target);
    // Seconds of game time before the tween starts; its start values are read then.
    Self& setDelay(double seconds);
    Self& onComplete(std::function<void()> action);

protected:
    using Tween::Tween;
};

// A tween of one value, made by Tweens::to or the UI helpers.
class Tweener final : public TweenSettings<Tweener> {
public:
    Tweener() = default;

    Tweener& setEase(Ease ease, double overshoot = Easing::kDefaultOvershoot);
    // Rounds every value the tween sets to whole units.
    Tweener& setSnapping(bool snapping = true);
    // Runs `count` times (below 0: for ever); completion comes after the last.
    Tweener& setLoops(int count, LoopType type = LoopType::Restart);

private:
    friend class Tweens;

    explicit Tweener(std::shared_ptr<TweenCore> core)
        : TweenSettings(std::move(core)) {}
    TweenerBase* tweener() const;
};

// A timeline of tweens, intervals and callbacks, made by Tweens::sequence. It
// is built before it starts (it starts on the tick after it was made, unless
// paused) and cannot change afterwards. The tweens placed in it must be fresh.
class Sequence final : public TweenSettings<Sequence> {
public:
    Sequence() = default;

    // Places a tween at the current end.
    Sequence& append(const Tween& tween);
    // Places a tween at the start of the tween placed last.
    Sequence& join(const Tween& tween);
    // Places a tween at `time` seconds from the start.
    Sequence& insert(double time, const Tween& tween);
    Sequence& appendInterval(double seconds);
    Sequence& appendCallback(std::function<void()> callback);
    Sequence& insertCallback(double time, std::function<void()> callback);

    // Seconds from the start to the end of the last item or interval.
    double duration() const;

private:
    friend class Tweens;

    explicit Sequence(std::shared_ptr<TweenCore> core)
        : TweenSettings(std::move(core)) {}
    SequenceCore* sequence() const;
    template <class Edit>
    Sequence& edit(Edit&& change);
    template <class Place>
    Sequence& place(const Tween& tween, Place&& placeIn);
};

extern template class TweenSettings<Tweener>;
extern template class TweenSettings<Sequence>;
