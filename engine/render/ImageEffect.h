#pragma once

#include "engine/core/Component.h"

class Material;
class Picture;

// A post-processing step on a camera's node: each rendered frame, after the
// UI is drawn, the renderer hands every live effect of the camera, in
// component order, the picture so far (source) and a picture of the same size
// to draw into (destination); the next effect gets that destination as its source.
class ImageEffect : public Component {
public:
    virtual void OnRenderImage(const Picture& source, Picture& destination) = 0;
};

namespace Graphics {
// Draws the source into the destination through the material's shader; without
// a material (or shader), copies it, scaled to the destination's size.
void blit(const Picture& source, Picture& destination, const Material* material = nullptr);
} // namespace Graphics
