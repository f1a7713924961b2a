/*
 * Computes each curve directly from t, keeping no state between calls. Progress is not clamped, so
 * the caller keeps it in [0, 1]. The overshoot affects only the back curves.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Easing {

double evaluate(Ease ease, double t, double overshoot) {
    constexpr double pi = std::numbers::pi;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // The second half mirrors the first and both meet at 0.5; t = 0.75 gives 1 - 2 * 0.0625 =
        // 0.875.
        return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const double u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic: {
        if (t < 0.5)
            return 4 * t * t * t;
        const double u = 2 * t - 2;
        return 0.5 * u * u * u + 1;
    }
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -0.5 * (std::cos(pi * t) - 1);
    case Ease::InBack:
        // Negative while t is below overshoot / (overshoot + 1), about 0.63 with the default.
        return t * t * ((overshoot + 1) * t - overshoot);
    case Ease::OutBack: {
        const double u = t - 1;
        return u * u * ((overshoot + 1) * u + overshoot) + 1;
    }
    case Ease::InOutBack: {
        // The usual form multiplies the overshoot by 1.525, which keeps each
        // half's pull-back at about 10 %, as with the one-sided curves.
        const double s = overshoot * 1.525;
        const double u = 2 * t;
        if (u < 1)
            return 0.5 * (u * u * ((s + 1) * u - s));
        // Runs from -1 to 0 over the second half, so the result ends at exactly 1.
        const double v = u - 2;
        return 0.5 * (v * v * ((s + 1) * v + s) + 2);
    }
    }
    // Reached only by a value that is none of the enumerators, which then acts as linear.
    return t;
}

} // namespace Easing
