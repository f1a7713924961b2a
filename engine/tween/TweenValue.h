#pragma once

#include "engine/ui/Geometry.h"

#include <cmath>
#include <concepts>

// How a tween interpolates a value of type T: lerp(a, b, 0) is a, lerp(a, b, 1)
// is b, and eased progress outside [0, 1] extrapolates. snap() rounds to whole
// units for tweens that step in them.
template <class T>
struct TweenValue;

template <class T>
concept Tweenable = requires(T a, double t) {
    { TweenValue<T>::lerp(a, a, t) } -> std::same_as<T>;
    { TweenValue<T>::snap(a) } -> std::same_as<T>;
};

template <>
struct TweenValue<float> {
    static float lerp(float a, float b, double t) { return static_cast<float>(a + (b - a) * t); }
    static float snap(float v) { return std::round(v); }
};

template <>
struct TweenValue<double> {
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    static double snap(double v) { return std::round(v); }
};

// Integers always move in whole units.
template <>
struct TweenValue<int> {
    static int lerp(int a, int b, double t) {
        return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * t));
    }
    static int snap(int v) { return v; }
};

template <>
struct TweenValue<Vec2> {
    static Vec2 lerp(Vec2 a, Vec2 b, double t) {
        return {TweenValue<float>::lerp(a.x, b.x, t), TweenValue<float>::lerp(a.y, b.y, t)};
    }
    static Vec2 snap(Vec2 v) { return {std::round(v.x), std::round(v.y)}; }
};

// Colour channels are fractions; whole units mean nothing for them.
template <>
struct TweenValue<Color> {
    static Color lerp(const Color& a, const Color& b, double t) {
        using F = TweenValue<float>;
        return {F::lerp(a.r, b.r, t), F::lerp(a.g, b.g, t), F::lerp(a.b, b.b, t), F::lerp(a.a, b.a, t)};
    }
    static Color snap(const Color& v) { return v; }
};
