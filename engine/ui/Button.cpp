/*
 * Turns a left click into an onClick call, provided the button's own flag, its enabled state and
 * the canvas groups from its node upwards allow it at that moment.
 */
#include "engine/ui/Button.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"

VELNOR_COMPONENT(Button, field("interactable", &Button::interactable, &Button::setInteractable),
                 event("onClick", &Button::onClick));

bool Button::isInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::isInteractable(node());
}

void Button::onPointerClick(PointerEvent& event) {
    if (event.button != PointerButton::Left || !isInteractable())
        return;
    onClick.invoke();
}
