#pragma once

// Easing curves by the standard formulas. Each maps the linear progress t in
// [0, 1] to the eased progress, 0 at t = 0 and 1 at t = 1; the back curves
// leave [0, 1] on the way.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
};

namespace Easing {
// The default of every tween.
inline constexpr Ease kDefault = Ease::OutQuad;
// How far the back curves pull back or overshoot, as usual (about 10 %).
inline constexpr double kDefaultOvershoot = 1.70158;

double evaluate(Ease ease, double t, double overshoot = kDefaultOvershoot);
} // namespace Easing
