#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Geometry.h"

// Makes a button shrink while it is pressed and spring back when released,
// through the press-animation hooks of the node's touch component. Each press
// shrinks the scale the button has at that moment; release and cancel return
// it to the scale it had when this component was created.
class ButtonAction : public Component {
public:
    // Seconds of each press or release tween.
    float Time = 0.1f;
    // The factor applied to the scale while pressed.
    float scale = 0.95f;

protected:
    void Awake() override;
    void Start() override;

private:
    void scaleTo(Vec2 target);

    Vec2 m_ori;
    // The tween this component started last; a new one replaces it, so that
    // a press during the release tween is not fought by it.
    Tweener m_tween;
};
