/*
 * Drives a toggle with simulated presses and direct setter calls, comparing its state, the
 * visibility of its check mark and the values its listener heard.
 */
#include "InteractionScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace {

class ToggleTest : public InteractionScene {
protected:
    void SetUp() override {
        InteractionScene::SetUp();
        Node* node = target("toggle", nullptr, 100, 100, 200, 100);
        toggle = node->addComponent<Toggle>();
        check = target("check", node, 0, 0, 50, 50)->getComponent<Image>();
        // The check mark lies inside the toggle; as a raycast target it could take the press
        // itself.
        check->setRaycastTarget(false);
        toggle->setGraphic(check);
        toggle->onValueChanged.add([this](bool on) { heard.push_back(on); });
    }
    void tap() {
        // The middle of the toggle: 100 + 200 / 2 across and 100 + 100 / 2 down.
        down(200, 150);
        step();
        up(200, 150);
        step();
    }

    Toggle* toggle = nullptr;
    Image* check = nullptr;
    std::vector<bool> heard;
};

TEST_F(ToggleTest, EveryChangeNotifiesExceptOneMadeWithoutNotify) {
    EXPECT_FALSE(check->enabled()) << "off: the check mark is hidden";
    tap();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    toggle->setIsOn(false);
    // Already off, so this repeat must not add another entry to the heard values.
    toggle->setIsOn(false);
    toggle->setIsOnWithoutNotify(true);
    EXPECT_TRUE(check->enabled());
    tap();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false})) << "a click, code, and the click back off";
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ToggleTest, AClickDoesNothingWhileTheToggleOrAGroupAboveIsNotInteractable) {
    auto* group = canvas->node()->addComponent<CanvasGroup>();
    group->setInteractable(false);
    tap();
    // Lifted before the toggle itself is disabled, so the second tap tests that block alone.
    group->setInteractable(true);
    toggle->setInteractable(false);
    tap();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(heard.empty());
}

} // namespace
