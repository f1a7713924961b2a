/*
 * Checks Easing::evaluate against values worked out by hand. The parameterized test runs once for
 * each EaseCase, comparing the two ends and the three quarter points, and a separate test varies
 * the overshoot argument of the back curve.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

namespace {

// For example, InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125.
struct EaseCase {
    Ease ease;
    // The eased progress at t = 0.25, 0.5 and 0.75, worked out by hand.
    double quarter, half, threeQuarters;
};

// Adds nothing of its own; it only hands the case to the test body.
class Easings : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Easings, MatchTheStandardFormulas) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Easing::evaluate(c.ease, 0), 0, 1e-12);
    // The sine and back values are written to seven decimals, hence a wider tolerance than at the
    // ends.
    EXPECT_NEAR(Easing::evaluate(c.ease, 0.25), c.quarter, 1e-6);
    EXPECT_NEAR(Easing::evaluate(c.ease, 0.5), c.half, 1e-6);
    EXPECT_NEAR(Easing::evaluate(c.ease, 0.75), c.threeQuarters, 1e-6);
    EXPECT_NEAR(Easing::evaluate(c.ease, 1), 1, 1e-12);
}

// The back curves use the usual overshoot of 1.70158 (times 1.525 for in-out).
INSTANTIATE_TEST_SUITE_P(All, Easings,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25, 0.5, 0.75},
                                           EaseCase{Ease::InQuad, 0.0625, 0.25, 0.5625},
                                           EaseCase{Ease::OutQuad, 0.4375, 0.75, 0.9375},
                                           EaseCase{Ease::InOutQuad, 0.125, 0.5, 0.875},
                                           EaseCase{Ease::InCubic, 0.015625, 0.125, 0.421875},
                                           EaseCase{Ease::OutCubic, 0.578125, 0.875, 0.984375},
                                           EaseCase{Ease::InOutCubic, 0.0625, 0.5, 0.9375},
                                           EaseCase{Ease::InSine, 0.0761205, 0.2928932, 0.6173166},
                                           EaseCase{Ease::OutSine, 0.3826834, 0.7071068, 0.9238795},
                                           EaseCase{Ease::InOutSine, 0.1464466, 0.5, 0.8535534},
                                           EaseCase{Ease::InBack, -0.0641366, -0.0876975, 0.1825903},
                                           EaseCase{Ease::OutBack, 0.8174097, 1.0876975, 1.0641366},
                                           EaseCase{Ease::InOutBack, -0.0996818, 0.5, 1.0996818}));

TEST(Easing, OvershootSetsHowFarBackCurvesPullBack) {
    EXPECT_NEAR(Easing::evaluate(Ease::InBack, 0.5, 0), 0.125, 1e-12); // no overshoot: cubic
    // With the usual formula, t * t * ((s + 1) * t - s), an overshoot of 3 gives -0.25 at the
    // half, against about -0.0877 by default.
    EXPECT_LT(Easing::evaluate(Ease::InBack, 0.5, 3), Easing::evaluate(Ease::InBack, 0.5));
}

} // namespace
