#pragma once

#include "engine/core/Component.h"
#include "engine/ui/DrawList.h"

#include <optional>
#include <vector>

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
    // For an effect whose pixels each follow from the source's pixels near
    // them (a blur): the source differs from the one the effect last drew from
    // only within `areas`, and the destination holds what it drew then. Draws
    // the destination again where those changes reach, replaces `areas` with
    // the parts drawn, and says true; false (the default) when it cannot,
    // and the renderer runs OnRenderImage instead.
    virtual bool OnRenderImagePart(const Picture& source, Picture& destination, std::vector<ClipRect>& areas);
};

namespace Graphics {
// Draws the source into the destination through the material's shader; without
// a material (or shader), copies it, scaled to the destination's size.
void blit(const Picture& source, Picture& destination, const Material* material = nullptr);
// The same blit drawn again only where a change of the source within
// `changed` alters the destination; gives that part, the rest of the
// destination staying as the last blit of the source left it. None when
// the material's shader cannot draw part of its picture.
std::optional<ClipRect> blitPart(const Picture& source, Picture& destination, const ClipRect& changed,
                                 const Material* material = nullptr);
// The copy that blit makes without a shader (each pixel takes the source
// pixel under its centre), within `area` of the destination only.
void copy(const Picture& source, Picture& destination, const ClipRect& area);
// The pixels of the destination that copy takes from the source within `changed`.
ClipRect copyReach(const ClipRect& changed, const Picture& source, const Picture& destination);
} // namespace Graphics
