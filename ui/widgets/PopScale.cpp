/*
 * Sets a starting scale on enable and tweens it to 1; neither value depends on the current scale,
 * so every showing starts alike.
 */
#include "ui/widgets/PopScale.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

VELNOR_COMPONENT(PopScale, field("fromScale", &PopScale::fromScale),
                 field("tweenTime", &PopScale::tweenTime));

void PopScale::OnEnable() {
    RectTransform* rect = RectTransform::of(node());
    if (!rect)
        return;
    rect->setLocalScale({fromScale, fromScale});
    UiTweens::scale(rect, 1.0f, tweenTime).setEase(Ease::InOutBack);
}
