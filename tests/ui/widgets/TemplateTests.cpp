#include "engine/core/LogCapture.h"
#include "engine/res/UiTemplate.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/ButtonAction.h"
#include "ui/widgets/ButtonInScroll.h"
#include "ui/widgets/CommonHide.h"
#include "ui/widgets/Touch.h"

#include <gtest/gtest.h>

namespace {

// A button in a scroll view whose click, bound in the template, hides a hint.
// The button's touch component reports a cancel as a click, which a template
// must set before the component wakes.
constexpr const char* kTemplate = R"({
  "name": "Panel",
  "components": [{"component": "ScrollRect", "content": "Content"}],
  "children": [
    {"name": "Content", "children": [
      {"name": "Button", "components": [
        {"component": "Touch", "cancelIsEnd": true, "userLongPress": true,
         "bindings": [{"event": "end", "target": "/Hint", "method": "hideSelf"}]},
        {"component": "ButtonInScroll", "inScroll": "/", "outScroll": "/", "isVertical": true},
        {"component": "ButtonAction", "scale": 0.9}
      ]}
    ]},
    {"name": "Hint", "components": [{"component": "CommonHide"}]}
  ]
})";

using WidgetTemplateTest = InteractionScene;

TEST_F(WidgetTemplateTest, TemplatesCarryTheWidgetsAndTheirSettings) {
    LogCapture log;
    const auto panelTemplate = UiTemplate::parse("Panel", kTemplate);
    ASSERT_NE(panelTemplate, nullptr);
    Node* panel = panelTemplate->instantiate(canvas->node());
    Node* button = panel->find("Content/Button");
    const Tool::Touch* touch = Tool::GetTouch(button, true);
    EXPECT_TRUE(touch->userLongPress);
    EXPECT_EQ(button->getComponent<ButtonInScroll>()->inScroll.get(), panel->getComponent<ScrollRect>());
    EXPECT_FLOAT_EQ(button->getComponent<ButtonAction>()->scale, 0.9f);
    EXPECT_NE(panel->find("Hint")->getComponent<CommonHide>(), nullptr);
    step();

    // The panel is centred on the canvas, and the button in it.
    down(540, 960);
    step();
    move(540, 1500);
    step();
    EXPECT_FALSE(panel->find("Hint")->activeSelf()) << "the cancel was reported as a click";
    up(540, 1500);
    step();
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
