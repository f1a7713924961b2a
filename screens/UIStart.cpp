/*
 * Turns load percentages published on the event bus into a smoothly moving bar. OnPercentChange
 * only records the target, while the AddPercent routine moves the shown value towards it once a
 * frame and redraws through UpdateLoadingBar. The two meet only in targetPercent, so progress may
 * arrive in jumps of any size. Start subscribes before it starts the routine, and OnDestroy ends
 * the subscription.
 */
#include "screens/UIStart.h"

#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/CToolsUtil.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/framework/BoxedText.h"
#include "ui/framework/OpenFailed.h"
#include "ui/framework/UiSettings.h"
#include "ui/widgets/Touch.h"

#include <algorithm>
#include <string>

VELNOR_COMPONENT(UIStart, inherits<UIWindow>(), field("percentText", &UIStart::percentText),
                 field("loadingBar", &UIStart::loadingBar), field("btn_feedback", &UIStart::btn_feedback),
                 field("ver", &UIStart::ver));

void UIStart::Start() {
    UIWindow::Start();
    init();
    if (Node* button = btn_feedback.get())
        Tool::GetTouch(button, true)->end = [this](PointerEvent& event) { OnBtnClick(event); };
    startRoutine(AddPercent());
}

void UIStart::init() {
    if (Text* text = ver.get())
        text->setText(IGlobal::appVer);
    EventBus::instance().add(MyEvent::LOAD_PERCENT, this, &UIStart::OnPercentChange);
}

void UIStart::OnPercentChange(int, const Args& param) {
    // The publisher has to send exactly an int32_t; any_cast gives null for another integer type,
    // and the target then stays as it was.
    const int32_t* percent = param.empty() ? nullptr : std::any_cast<int32_t>(&param[0]);
    if (!percent) {
        Debug::LogError("UIStart: LOAD_PERCENT without a 32-bit percentage: " + BoxedText::of(param));
        return;
    }
    targetPercent = *percent;
    Debug::Log("OnPercentChange(" + std::to_string(targetPercent) + ")");
}

Routine UIStart::AddPercent() {
    while (true) {
        if (currentPercent < targetPercent) {
            // The smallest of the three wins: 49 with a target of 50 goes to 50, not 51, and a
            // target of 120 still stops at 100. From 0 to 100 takes at least 50 frames.
            currentPercent = std::min({currentPercent + 2, targetPercent, 100});
            UpdateLoadingBar();
        }
        // The loop ends only at 100, so with a lower target it keeps waiting for the next
        // percentage.
        if (currentPercent >= 100)
            break;
        co_await EndOfFrame{};
    }
    co_await WaitForSeconds{0.2};
    EventBus::instance().send(MyEvent::LOAD_COMPLETE, Args{});
}

void UIStart::UpdateLoadingBar() {
    if (Text* text = percentText.get())
        text->setText(std::to_string(currentPercent) + "%");
    if (Image* bar = loadingBar.get()) {
        const float fraction = std::min(static_cast<float>(currentPercent) / 100.0f, 1.0f);
        // Cut to whole units: 50 % gives 385 of 770, and 33 % gives 254.
        const auto width = static_cast<int32_t>(fraction * static_cast<float>(maxLen));
        RectTransform::of(bar->node())
            ->setSizeWithCurrentAnchors(Axis::Horizontal, static_cast<float>(width));
    }
}

void UIStart::OnBtnClick(PointerEvent& event) {
    Node* pressed = event.pointerPress.get();
    Debug::Log("点击了按钮" + (pressed ? pressed->name() : std::string()));
    if (pressed && pressed == btn_feedback.get())
        CToolsUtil::GotoEmail(UiSettings::supportEmail, feedbackSubject, "",
                              OpenFailed::mail(UiSettings::supportEmail));
}

void UIStart::OnDestroy() {
    UIWindow::OnDestroy();
    // Must name the same event, object and method as the add in init, since the bus was given a
    // plain pointer to this window.
    EventBus::instance().remove(MyEvent::LOAD_PERCENT, this, &UIStart::OnPercentChange);
}
