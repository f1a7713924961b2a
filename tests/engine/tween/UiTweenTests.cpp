/*
 * Runs the tween helpers for UI nodes against a small scene. One parameterized test starts a
 * helper, steps time on, and reads the property back halfway and at the end, so a further helper
 * takes one more row in the table below it. Two plain tests cover what the table cannot: killing
 * the tweens of a node through the node itself, and asking for a tween on a null component.
 */
#include "TweenTestSupport.h"
#include "engine/core/LogCapture.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A UI node under a parent that is moved and scaled by 2, so that local and
// world values differ.
struct Scene {
    Scene() {
        Node* root = UiNode::create("root", nullptr);
        RectTransform::of(root)->setAnchoredPosition({100, 50});
        RectTransform::of(root)->setLocalScale({2, 2});
        node = UiNode::create("item", root);
        rect = RectTransform::of(node);
        group = node->addComponent<CanvasGroup>();
        image = node->addComponent<Image>();
        // Green at 0.5 and alpha at 1 are the start values that the Color and GraphicFade cases
        // expect.
        image->setColor({1, 0.5f, 0, 1});
    }
    Node* node;
    RectTransform* rect;
    CanvasGroup* group;
    Image* image;
};

// `read` picks out the one number that is compared, even where the helper moves a vector or a
// colour. `from` must match what a new Scene holds, as it is checked before the tween starts.
struct UiCase {
    const char* name;
    std::function<Tweener(Scene&)> start;
    std::function<float(Scene&)> read;
    float from, to;
};

class UiTweenTest : public TweenTest, public ::testing::WithParamInterface<UiCase> {};

// Linear over 0.2 s in ticks of 0.05 s: halfway after two ticks, there after four.
TEST_P(UiTweenTest, MovesItsPropertyFromWhereItIs) {
    Scene scene;
    const UiCase& c = GetParam();
    EXPECT_EQ(c.read(scene), c.from);
    Tweener tween = c.start(scene).setEase(Ease::Linear);
    step(2, 0.05);
    EXPECT_NEAR(c.read(scene), (c.from + c.to) / 2, 1e-4);
    step(2, 0.05);
    EXPECT_NEAR(c.read(scene), c.to, 1e-4);
    EXPECT_FALSE(tween.isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, UiTweenTest,
    ::testing::Values(UiCase{"AnchorPosX", [](Scene& s) { return UiTweens::anchorPosX(s.rect, -40, 0.2); },
                             [](Scene& s) { return s.rect->anchoredPosition().x; }, 0, -40},
                      UiCase{"AnchorPos",
                             [](Scene& s) {
                                 return UiTweens::anchorPos(s.rect, {10, 30}, 0.2);
                             },
                             [](Scene& s) { return s.rect->anchoredPosition().y; }, 0, 30},
                      UiCase{"LocalMoveY", [](Scene& s) { return UiTweens::localMoveY(s.rect, -100, 0.2); },
                             [](Scene& s) { return s.rect->localPosition().y; }, 0, -100},
                      // The parent puts the item's pivot at world (100, 50) and doubles it.
                      UiCase{"WorldMove",
                             [](Scene& s) {
                                 // The target is in world units: 200 units to the right is 100 in
                                 // the parent's doubled space. A helper that wrote 300 as a local
                                 // value would end at 100 + 2 * 300 = 700.
                                 return UiTweens::move(s.rect, {300, 50}, 0.2);
                             },
                             [](Scene& s) { return s.rect->worldPosition().x; }, 100, 300},
                      UiCase{"Scale", [](Scene& s) { return UiTweens::scale(s.rect, 0.5f, 0.2); },
                             [](Scene& s) { return s.rect->localScale().y; }, 1, 0.5f},
                      UiCase{"GroupFade", [](Scene& s) { return UiTweens::fade(s.group, 0, 0.2); },
                             [](Scene& s) { return s.group->alpha(); }, 1, 0},
                      UiCase{"GraphicFade", [](Scene& s) { return UiTweens::fade(s.image, 0.2f, 0.2); },
                             [](Scene& s) { return s.image->color().a; }, 1, 0.2f},
                      UiCase{"Color",
                             [](Scene& s) {
                                 return UiTweens::color(s.image, {0, 0, 1, 1}, 0.2);
                             },
                             [](Scene& s) { return s.image->color().g; }, 0.5f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A slide in whole units that another part of the program re-aims: killed by
// the node, it stops where it stands, and the new slide starts afresh.
TEST_F(TweenTest, SlideInWholeUnitsKilledThroughItsNode) {
    Scene scene;
    scene.rect->setAnchoredPosition({-500, 7});
    int completions = 0;
    UiTweens::anchorPosX(scene.rect, 0, 0.2).setSnapping().onComplete([&] { ++completions; });
    UiTweens::fade(scene.group, 0, 0.2);
    step(2);
    // Snapping keeps x whole, so the exact comparison holds; y stays 7 because the helper moves x
    // alone.
    EXPECT_EQ(scene.rect->anchoredPosition(), (Vec2{-222, 7}));

    // The slide runs on the RectTransform and the fade on the CanvasGroup; both are found through
    // the node that carries them.
    EXPECT_EQ(Tweens::kill(scene.node), 2);
    scene.rect->setAnchoredPosition({-500, 7});
    // Both slides share one counter, so a final count of 1 also shows that the killed slide never
    // reported completion.
    UiTweens::anchorPosX(scene.rect, 0, 0.2).setSnapping().onComplete([&] { ++completions; });
    step(6);
    EXPECT_EQ(scene.rect->anchoredPosition(), (Vec2{0, 7}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, MissingComponentGivesAnErrorAndNoTween) {
    LogCapture log;
    // The cast selects the overload for groups. The error is logged during this call, so the
    // capture has to exist before it, and chaining onComplete on the empty result must still work.
    Tweener tween = UiTweens::fade(static_cast<CanvasGroup*>(nullptr), 0, 0.2).onComplete([] {});
    EXPECT_FALSE(tween.isActive());
    EXPECT_TRUE(log.contains(LogLevel::Error, "Cannot tween the group alpha of a missing component"));
}

} // namespace
