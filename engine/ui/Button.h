#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerHandlers.h"

// A clickable node: a click calls onClick while the button is interactable
// and every canvas group above it is too.
class Button : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    Hook<> onClick;

    bool interactable() const { return m_interactable; }
    void setInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable, live, and allowed by the canvas groups above.
    bool isInteractable() const;

    // Takes the press, which a click needs: a press on it inside a node that
    // takes presses itself (a tappable row) must not go to that node.
    void onPointerDown(PointerEvent&) override {}
    void onPointerClick(PointerEvent& event) override;

private:
    bool m_interactable = true;
};
