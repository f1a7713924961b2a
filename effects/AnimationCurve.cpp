/*
 * Finds the two keys around a time and blends their values with a smoothstep; times outside the
 * keys return an end value.
 */
#include "effects/AnimationCurve.h"

#include <algorithm>
#include <cassert>

AnimationCurve::AnimationCurve(std::initializer_list<Key> keys)
    : m_keys(keys) {
    assert(!m_keys.empty());
}

float AnimationCurve::evaluate(float time) const {
    if (time <= m_keys.front().time)
        return m_keys.front().value;
    if (time >= m_keys.back().time)
        return m_keys.back().value;
    // The checks above leave a key on both sides of `time`, so `next - 1` and `next` are valid.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                       [](float t, const Key& key) { return t < key.time; });
    const Key& from = *(next - 1);
    const Key& to = *next;
    const float s = (time - from.time) / (to.time - from.time);
    return from.value + (to.value - from.value) * s * s * (3 - 2 * s);
}
