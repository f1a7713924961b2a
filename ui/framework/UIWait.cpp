#include "ui/framework/UIWait.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

VELNOR_COMPONENT(UIWait, inherits<UIWindow>(), field("icon", &UIWait::icon));

void UIWait::Update() {
    if (RectTransform* rect = RectTransform::of(icon.get()))
        // Kept within one turn, so that a long wait does not lose precision.
        rect->setLocalRotation(std::fmod(rect->localRotation() + degreesPerFrame, 360.0f));
}
