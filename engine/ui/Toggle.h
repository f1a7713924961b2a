#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerHandlers.h"

// A switch: a click flips isOn while the toggle is interactable. Every change
// of the value, by a click or by code, calls onValueChanged with the new
// value, except one made with setIsOnWithoutNotify. The graphic (a check
// mark) is shown while the toggle is on.
class Toggle : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    Hook<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    Graphic* graphic() const { return m_graphic.get(); }
    Ref<Graphic> graphicRef() const { return m_graphic; }
    void setGraphic(Ref<Graphic> graphic);

    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable, live, and allowed by the canvas groups above.
    bool isInteractable() const;

    // Takes the press, which a click needs: a press on it inside a node that
    // takes presses itself (a tappable row) must not go to that node.
    void onPointerDown(PointerEvent&) override {}
    void onPointerClick(PointerEvent& event) override;

protected:
    void OnEnable() override;

private:
    enum class Notify { Yes, No };

    void set(bool on, Notify notify);
    void showGraphic();

    bool m_isOn = false;
    bool m_interactable = true;
    Ref<Graphic> m_graphic;
};
