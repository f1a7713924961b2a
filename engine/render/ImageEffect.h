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
    // Whether, from the same source, the effect would draw what it drew last
    // time: its picture follows only from the source and from settings that
    // have not changed since. A renderer may then keep the last picture
    // instead of running it. False unless the effect says so.
    virtual bool reproducible() const { return false; }
};

namespace Graphics {
// Draws the source into the destination through the material's shader; without
// a material (or shader), copies it, scaled to the destination's size.
void blit(const Picture& source, Picture& destination, const Material* material = nullptr);
} // namespace Graphics
