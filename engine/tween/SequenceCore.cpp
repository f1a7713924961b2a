/*
 * Keeps tweens and callbacks in one list sorted by start time and drives them from the sequence's
 * own clock. Placing an item may lengthen the sequence, and has to happen before it starts. A
 * render walks the list from the front and gives each due tween its local time; a rewind walks it
 * from the back.
 */
#include "engine/tween/SequenceCore.h"

#include <algorithm>
#include <cassert>
#include <cmath>

void SequenceCore::place(double time, std::shared_ptr<TweenCore> tween) {
    assert(tween && !tween->started() && !tween->nested() && "only a fresh tween can join a sequence");
    assert(std::isfinite(tween->span()) && "a tween that loops for ever cannot be part of a sequence");
    time = std::max(0.0, time);
    tween->setNested();
    m_lastPlaced = time;
    m_duration = std::max(m_duration, time + tween->span());
    addItem({time, std::move(tween), {}});
}

void SequenceCore::appendInterval(double seconds) {
    assert(!started() && "a sequence cannot change once it has started");
    m_duration += std::max(0.0, seconds);
}

void SequenceCore::insertCallback(double time, std::function<void()> callback) {
    time = std::max(0.0, time);
    m_duration = std::max(m_duration, time);
    addItem({time, nullptr, std::move(callback)});
}

void SequenceCore::addItem(Item item) {
    assert(!started() && "a sequence cannot change once it has started");
    // Inserts behind items of equal time, so two callbacks placed at 1.0 fire in the order they
    // were added.
    auto position = std::upper_bound(m_items.begin(), m_items.end(), item.time,
                                     [](double time, const Item& other) { return time < other.time; });
    m_items.insert(position, std::move(item));
}

// A callback may kill the sequence; the walk stops at once when it does.
void SequenceCore::render(double time) {
    for (Item& item : m_items) {
        if (item.time > time + kTimeSlack)
            break;
        if (item.tween) {
            // With the sequence at 0.75, a tween placed at 0.5 goes to 0.25; one that has
            // completed ignores the call.
            item.tween->goTo(time - item.time);
        } else if (!item.fired) {
            item.fired = true;
            if (item.callback)
                item.callback();
        }
        if (killed())
            return;
    }
}

void SequenceCore::renderStart() {
    // Later tweens rewind first, so when two drive the same value, the start value of the earliest
    // is written last and stays.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (it->tween)
            it->tween->rewind();
        it->fired = false;
    }
}
