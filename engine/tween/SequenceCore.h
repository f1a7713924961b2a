#pragma once

// Internal to the tween library; see Tweens.h.

#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>
#include <vector>

// Tweens and callbacks placed on one timeline. Its time drives the tweens it
// holds; a callback fires once when the time reaches it.
class SequenceCore final : public TweenCore {
public:
    // Building is only allowed before the sequence starts.
    void append(std::shared_ptr<TweenCore> tween) { place(m_duration, std::move(tween)); }
    // At the start of the tween placed last.
    void join(std::shared_ptr<TweenCore> tween) { place(m_lastPlaced, std::move(tween)); }
    void insert(double time, std::shared_ptr<TweenCore> tween) { place(time, std::move(tween)); }
    void appendInterval(double seconds);
    void insertCallback(double time, std::function<void()> callback);
    void appendCallback(std::function<void()> callback) { insertCallback(m_duration, std::move(callback)); }

    double duration() const { return m_duration; }

protected:
    double activeSpan() const override { return m_duration; }
    void begin() override {}
    void render(double time) override;
    void renderEnd() override { render(m_duration); }
    void renderStart() override;

private:
    struct Item {
        double time;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };

    void place(double time, std::shared_ptr<TweenCore> tween);
    void addItem(Item item);

    // Ordered by time; items at the same time keep the order they were added in.
    std::vector<Item> m_items;
    double m_duration = 0;
    double m_lastPlaced = 0;
};
