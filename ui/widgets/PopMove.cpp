/*
 * Displaces the node when it is enabled and tweens its anchored y back.
 */
#include "ui/widgets/PopMove.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

VELNOR_COMPONENT(PopMove, field("startOffsetY", &PopMove::startOffsetY),
                 field("tweenTime", &PopMove::tweenTime));

void PopMove::OnEnable() {
    RectTransform* rect = RectTransform::of(node());
    if (!rect)
        return;
    Vec2 position = rect->anchoredPosition();
    position.y += startOffsetY;
    rect->setAnchoredPosition(position);
    // position.y already holds the offset: from 50 with -100 the node starts at -50 and returns to
    // 50.
    UiTweens::anchorPosY(rect, position.y - startOffsetY, tweenTime).setEase(Ease::InOutBack);
}
