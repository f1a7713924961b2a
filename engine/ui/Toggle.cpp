/*
 * Keeps a two-state value and the enabled flag of its graphic in step. Clicks, code and templates
 * all reach one private setter, which ignores an unchanged value, then stores, shows and finally
 * notifies if asked.
 */
#include "engine/ui/Toggle.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"

// Templates set the value without notifying: a template describes a state,
// it does not change one.
VELNOR_COMPONENT(Toggle, field("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify),
                 field("graphic", &Toggle::graphicRef, &Toggle::setGraphic),
                 field("interactable", &Toggle::interactable, &Toggle::setInteractable),
                 event("onValueChanged", &Toggle::onValueChanged));

void Toggle::setIsOn(bool on) {
    set(on, Notify::Yes);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, Notify::No);
}

void Toggle::setGraphic(Ref<Graphic> graphic) {
    // A graphic replaced here keeps the enabled state it last had; only the new one is matched to
    // the value.
    m_graphic = std::move(graphic);
    showGraphic();
}

bool Toggle::isInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::isInteractable(node());
}

void Toggle::onPointerClick(PointerEvent& event) {
    if (event.button != PointerButton::Left || !isInteractable())
        return;
    setIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    // Setting the default value, false, returns early in set, so the graphic is matched here too.
    showGraphic();
}

void Toggle::set(bool on, Notify notify) {
    if (on == m_isOn)
        return;
    m_isOn = on;
    // Comes before the notification, so listeners find value and graphic already agreeing.
    showGraphic();
    if (notify == Notify::Yes)
        onValueChanged.invoke(m_isOn);
}

void Toggle::showGraphic() {
    if (Graphic* graphic = m_graphic.get())
        graphic->setEnabled(m_isOn);
}
