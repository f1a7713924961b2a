/*
 * Plays the widgets' animations frame by frame in an interaction scene and samples scale, position
 * or alpha between steps. Most tests check three moments: the value set at once when the animation
 * starts, one on the way, and the exact value at rest. Several repeat or interrupt an animation to
 * show which value it takes as its starting point and which one it returns to.
 */
#include "engine/ui/Animation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiNode.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/AnimatorEvent.h"
#include "ui/widgets/ButtonAction.h"
#include "ui/widgets/GameobjectTools.h"
#include "ui/widgets/PopMove.h"
#include "ui/widgets/PopScale.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using AnimationTest = InteractionScene;

TEST_F(AnimationTest, PopScaleDipsThenOvershootsOnItsWayToOne) {
    RectTransform* rect = box("window", nullptr, 0, 0, 500, 500);
    rect->node()->addComponent<PopScale>();
    EXPECT_EQ(rect->localScale(), Vec2(0.8f, 0.8f)) << "in the frame it is shown";

    std::vector<float> scales;
    // The seventh step has to land on exactly 1, so the overshoot is searched for in the first six
    // samples.
    for (int i = 0; i < 7; ++i) {
        step();
        scales.push_back(rect->localScale().x);
    }
    EXPECT_LT(scales.front(), 0.8f) << "the pull-back at the start";
    EXPECT_GT(*std::max_element(scales.begin(), scales.end() - 1), 1.0f) << "the overshoot before the end";
    EXPECT_EQ(rect->localScale(), Vec2(1, 1));
}

TEST_F(AnimationTest, PopMoveStartsBelowWhereverTheNodeIsWhenShown) {
    RectTransform* rect = box("window", nullptr, 0, 50, 500, 500);
    // Hidden before PopMove is added, so that the first showing is the setActive(true) in the loop
    // and not the adding of the component.
    rect->node()->setActive(false);
    rect->node()->addComponent<PopMove>();
    // The second pass moves the node while it is hidden. It has to start at 200 - 100 = 100 and
    // end at 200; a position remembered from the first showing would bring it back to 50.
    for (const float y : {50.0f, 200.0f}) {
        SCOPED_TRACE(y);
        rect->setLocalPosition({rect->localPosition().x, y});
        rect->node()->setActive(true);
        EXPECT_FLOAT_EQ(rect->localPosition().y, y - 100);
        step(8);
        EXPECT_FLOAT_EQ(rect->localPosition().y, y);
        rect->node()->setActive(false);
    }
}

TEST_F(AnimationTest, PopMoveEndsInPlaceWhenItsWindowIsAttachedAfterShowing) {
    // A window's template is shown before it is attached to its layer, where
    // its own rectangle first takes the screen's size.
    RectTransform* window = RectTransform::of(UiNode::create("window", nullptr));
    // Anchors at opposite corners with a zero size delta give the window its parent's size, so
    // attaching it below changes its rectangle and moves the sheet's anchors.
    window->setAnchors({0, 0}, {1, 1});
    window->setSizeDelta({0, 0});
    RectTransform* sheet = RectTransform::of(UiNode::create("sheet", window->node()));
    sheet->setAnchors({0, 0}, {1, 0});
    sheet->setPivot({0.5f, 0});
    sheet->setAnchoredPosition({0, -48});
    sheet->setSizeDelta({0, 800});
    // The move begins here, while the window has no parent. Its goal has to be kept relative to
    // the anchors, -48, because a local position taken now would be wrong once the window is
    // resized.
    sheet->node()->addComponent<PopMove>();
    window->node()->setParent(canvas->node());
    EXPECT_FLOAT_EQ(sheet->anchoredPosition().y, -148) << "starts 100 units down";
    step(8);
    EXPECT_FLOAT_EQ(sheet->anchoredPosition().y, -48);
    // The sheet's pivot is on its bottom edge, so the offset is measured from there; the lossy
    // scale turns 48 local units into world units.
    EXPECT_FLOAT_EQ(sheet->worldRect().y, window->worldRect().y - 48 * window->lossyScale().y)
        << "48 units below the window's bottom edge";
}

TEST_F(AnimationTest, ButtonActionShrinksTheScaleItHasAndSpringsBackToItsOwn) {
    RectTransform* rect = RectTransform::of(target("button", nullptr, 100, 100, 200, 200));
    // A scale other than 1 tells a relative shrink from a fixed one: 2 * 0.95 = 1.9, not 0.95.
    rect->setLocalScale({2, 2});
    rect->node()->addComponent<ButtonAction>();
    step();

    down(200, 200);
    step(4);
    EXPECT_FLOAT_EQ(rect->localScale().x, 1.9f) << "95 % after 0.1 s";
    up(200, 200);
    // Two steps leave the spring-back unfinished, so the next press catches the button between 1.9
    // and 2.
    step(2);
    const float halfway = rect->localScale().x;
    ASSERT_GT(halfway, 1.9f);
    ASSERT_LT(halfway, 2.0f);

    down(200, 200);
    step(4);
    // With a halfway scale of 1.95, for example, this would be 1.8525.
    EXPECT_FLOAT_EQ(rect->localScale().x, halfway * 0.95f) << "95 % of the scale at the press";
    up(200, 200);
    step(4);
    // The interrupted press must not replace the resting scale: the button returns to 2, not to
    // the halfway value.
    EXPECT_EQ(rect->localScale(), Vec2(2, 2));
}

TEST_F(AnimationTest, FadeCanvasGroupInChildrenFadesTheActiveGroups) {
    Node* panel = box("panel", nullptr, 0, 0, 500, 500)->node();
    auto* own = panel->addComponent<CanvasGroup>();
    auto* shown = box("shown", panel, 0, 0, 100, 100)->node()->addComponent<CanvasGroup>();
    Node* hiddenNode = box("hidden", panel, 0, 0, 100, 100)->node();
    auto* hidden = hiddenNode->addComponent<CanvasGroup>();
    hiddenNode->setActive(false);

    // The start value 0 is applied within the call, before any step. The panel's own group takes
    // part as well as its active child's.
    GameobjectTools::FadeCanvasGroupInChildren(panel, 0, 0.5f, 0.2f);
    EXPECT_EQ(own->alpha(), 0);
    EXPECT_EQ(shown->alpha(), 0);
    step(8);
    EXPECT_FLOAT_EQ(own->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(shown->alpha(), 0.5f);
    EXPECT_EQ(hidden->alpha(), 1) << "inactive descendants are left alone";
}

TEST_F(AnimationTest, AnimatorEventCallsTheLatestActionAtTheClipsEnd) {
    Node* node = box("dialog", nullptr, 0, 0, 500, 500)->node();
    auto* animator = node->addComponent<Animator>();
    AnimationClip& open = animator->addClip("open", 0.5f);
    // The clip has an event of its own at 0.1 s. The registered action must not answer to it,
    // which the empty list after 14 steps shows.
    open.events.push_back({0.1f, "EndEvent", "open"});
    animator->addClip("close", 0.5f);
    animator->setDefaultClip("open");
    auto* events = node->addComponent<Tool::AnimatorEvent>();

    std::vector<std::string> calls;
    // A second action for the same clip replaces the first. Registering for a clip the animator
    // lacks is accepted and has no effect.
    events->AnimatorAddEvent(animator, "open", [&] { calls.push_back("first"); });
    events->AnimatorAddEvent(animator, "open", [&] { calls.push_back("second"); });
    events->AnimatorAddEvent(animator, "missing", [&] { calls.push_back("missing"); });

    step(14);
    EXPECT_TRUE(calls.empty()) << "not before the clip's end";
    step(2);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    step(30);
    EXPECT_EQ(calls.size(), 1u) << "a clip plays once";
}

} // namespace
