/*
 * Forwards handle calls to the tween state behind a weak pointer, and does nothing once that state
 * is gone or has ended. The pointer is resolved anew through core() on each use, so a handle kept
 * for long needs no clearing. The typed handles cast the result to the kind of state they were
 * made with. Sequence edits go through edit(), and those that add a tween go through place()
 * first, which takes shared ownership for the sequence.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/SequenceCore.h"

#include <cassert>

TweenCore* Tween::core() const {
    // The manager may still list a tween that has ended; checking alive() makes the handle
    // inactive at once rather than when the tween is dropped.
    TweenCore* tween = m_core.lock().get();
    return tween && tween->alive() ? tween : nullptr;
}

bool Tween::isActive() const {
    return core() != nullptr;
}

bool Tween::isPlaying() const {
    TweenCore* tween = core();
    return tween && tween->playing();
}

void Tween::play() {
    if (TweenCore* tween = core()) {
        assert(!tween->nested() && "a tween in a sequence plays with the sequence");
        tween->setPlaying(true);
    }
}

void Tween::pause() {
    if (TweenCore* tween = core()) {
        assert(!tween->nested() && "a tween in a sequence pauses with the sequence");
        tween->setPlaying(false);
    }
}

void Tween::restart() {
    if (TweenCore* tween = core()) {
        assert(!tween->nested() && "a tween in a sequence restarts with the sequence");
        // The delay runs again, since rewind() sets the elapsed time to 0, but the start values
        // are not read anew.
        tween->rewind();
        tween->setPlaying(true);
    }
}

void Tween::kill(bool complete) {
    if (TweenCore* tween = core()) {
        assert(!tween->nested() && "a tween in a sequence is killed with the sequence");
        if (complete)
            tween->completeNow();
        tween->kill();
    }
}

template <class Self>
Self& TweenSettings<Self>::setTarget(Object* target) {
    if (TweenCore* tween = core())
        tween->setTarget(target);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenSettings<Self>::setDelay(double seconds) {
    if (TweenCore* tween = core())
        tween->setDelay(seconds);
    return static_cast<Self&>(*this);
}

template <class Self>
Self& TweenSettings<Self>::onComplete(std::function<void()> action) {
    if (TweenCore* tween = core())
        tween->setOnComplete(std::move(action));
    return static_cast<Self&>(*this);
}

// The member functions are defined in this file and the header declares these instantiations
// extern, so other files link against the ones made here.
template class TweenSettings<Tweener>;
template class TweenSettings<Sequence>;

TweenerBase* Tweener::tweener() const {
    // The cast holds because a Tweener with a state comes from Tweens::to, which passes a
    // TweenerCore.
    return static_cast<TweenerBase*>(core());
}

Tweener& Tweener::setEase(Ease ease, double overshoot) {
    if (TweenerBase* tween = tweener())
        tween->setEase(ease, overshoot);
    return *this;
}

Tweener& Tweener::setSnapping(bool snapping) {
    if (TweenerBase* tween = tweener())
        tween->setSnapping(snapping);
    return *this;
}

Tweener& Tweener::setLoops(int count, LoopType type) {
    if (TweenerBase* tween = tweener())
        tween->setLoops(count, type);
    return *this;
}

SequenceCore* Sequence::sequence() const {
    return static_cast<SequenceCore*>(core());
}

template <class Edit>
Sequence& Sequence::edit(Edit&& change) {
    if (SequenceCore* sequenceCore = sequence())
        change(*sequenceCore);
    return *this;
}

template <class Place>
Sequence& Sequence::place(const Tween& tween, Place&& placeIn) {
    // The shared pointer keeps the tween alive while ownership passes to the sequence. If the
    // sequence itself is inactive, edit() skips the change and the tween stays with the manager,
    // running by itself.
    std::shared_ptr<TweenCore> taken = tween.m_core.lock();
    if (!taken || !taken->alive()) {
        assert(false && "only a live tween can join a sequence");
        return *this;
    }
    return edit([&](SequenceCore& sequenceCore) { placeIn(sequenceCore, std::move(taken)); });
}

Sequence& Sequence::append(const Tween& tween) {
    return place(tween, [](SequenceCore& s, std::shared_ptr<TweenCore> t) { s.append(std::move(t)); });
}

Sequence& Sequence::join(const Tween& tween) {
    return place(tween, [](SequenceCore& s, std::shared_ptr<TweenCore> t) { s.join(std::move(t)); });
}

Sequence& Sequence::insert(double time, const Tween& tween) {
    return place(tween,
                 [time](SequenceCore& s, std::shared_ptr<TweenCore> t) { s.insert(time, std::move(t)); });
}

Sequence& Sequence::appendInterval(double seconds) {
    return edit([seconds](SequenceCore& s) { s.appendInterval(seconds); });
}

Sequence& Sequence::appendCallback(std::function<void()> callback) {
    // Capturing by reference is enough, as edit() runs the change before it returns.
    return edit([&callback](SequenceCore& s) { s.appendCallback(std::move(callback)); });
}

Sequence& Sequence::insertCallback(double time, std::function<void()> callback) {
    return edit([time, &callback](SequenceCore& s) { s.insertCallback(time, std::move(callback)); });
}

double Sequence::duration() const {
    SequenceCore* sequenceCore = sequence();
    return sequenceCore ? sequenceCore->duration() : 0;
}
