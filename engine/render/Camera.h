#pragma once

#include "engine/core/Component.h"

#include <vector>

class ImageEffect;

// The camera the picture is seen through. It carries the image effects that
// run over each rendered frame (ImageEffect components on its node).
class Camera : public Component {
public:
    // The first live camera, in the order they were enabled; null when none.
    static Camera* current();
    // An id that pointer events can carry for the camera of a press.
    int id() const { return m_id; }

    // The live image effects on the camera's node, in component order.
    void collectEffects(std::vector<ImageEffect*>& out) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_id = s_nextId++;
    static inline int s_nextId = 1;
};
