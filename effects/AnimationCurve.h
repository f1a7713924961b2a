#pragma once

#include <initializer_list>
#include <vector>

// A curve through keys (time, value) with flat tangents: between two keys the
// value eases out of the first and into the second (a cubic with zero slope
// at both ends). Before the first key it holds the first value, after the
// last key the last value.
class AnimationCurve {
public:
    struct Key {
        float time;
        float value;
    };

    // Keys in increasing time.
    AnimationCurve(std::initializer_list<Key> keys);

    float evaluate(float time) const;

private:
    std::vector<Key> m_keys;
};
