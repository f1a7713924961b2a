#pragma once

#include "engine/core/Component.h"

#include <vector>

class ImageEffect;

// What a camera renders beside the colour picture. The UI is flat, so a
// depth picture is never made; effects that need one ask for it all the same.
enum class DepthTextureMode { None, Depth };

// The camera the picture is seen through. It carries the image effects that
// run over each rendered frame (ImageEffect components on its node). A camera
// outside every canvas processes the whole picture; one on a node inside a
// canvas processes what is drawn before its node, so that what follows it
// (a panel over a blurred screen) is drawn on top unprocessed.
class Camera : public Component {
public:
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    // The first live camera, in the order they were enabled; null when none.
    static Camera* current();
    // Every live camera, in the order they were enabled.
    static const std::vector<Camera*>& live();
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
