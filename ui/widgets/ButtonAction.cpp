/*
 * Turns the touch component's press, release and cancel hooks into scale tweens. Awake records the
 * resting scale before Start adds the hooks, since release and cancel return to it. Every tween
 * goes through scaleTo, which keeps one running at a time.
 */
#include "ui/widgets/ButtonAction.h"

#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/Touch.h"

VELNOR_COMPONENT(ButtonAction, field("Time", &ButtonAction::Time), field("scale", &ButtonAction::scale));

void ButtonAction::Awake() {
    if (const RectTransform* rect = RectTransform::of(node()))
        m_ori = rect->localScale();
}

void ButtonAction::Start() {
    Tool::Touch* touch = Tool::GetTouch(node(), true);
    // The hooks belong to the touch component, which may outlive this one.
    const Ref<ButtonAction> self(this);
    // The target comes from the current scale, not from m_ori: a press at 0.97 with a factor of
    // 0.95 aims at 0.9215.
    touch->startAnim.add([self] {
        if (ButtonAction* action = self.get())
            if (const RectTransform* rect = RectTransform::of(action->node()))
                action->scaleTo(rect->localScale() * action->scale);
    });
    const auto springBack = [self] {
        if (ButtonAction* action = self.get())
            action->scaleTo(action->m_ori);
    };
    touch->endAnim.add(springBack);
    touch->cancelAnim.add(springBack);
}

void ButtonAction::scaleTo(Vec2 target) {
    m_tween.kill();
    m_tween = UiTweens::scale(RectTransform::of(node()), target, Time);
}
