#include "effects/BoxBlur.h"
#include "effects/SmoothScale.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"
#include "engine/render/TemporaryPictures.h"

#include <algorithm>
#include <cmath>

namespace {
// Box passes of a radius below this lose nothing to a picture made smaller
// by radius / kDetailRadius first, and cost far less there.
constexpr int kDetailRadius = 8;
constexpr int kMostReduction = 8;
// Two box passes of half the radius each weigh the middle more than the edges.
constexpr int kPasses = 2;

// Darkens the destination towards black by "_Factor" (0 to 1) within `area`.
void darken(Picture& destination, const Material& material, const ClipRect& area) {
    const float factor = std::clamp(material.getFloat("_Factor"), 0.0f, 1.0f);
    if (factor <= 0)
        return;
    const auto keep = static_cast<uint32_t>(std::lround((1 - factor) * 256));
    for (int y = area.y; y < area.bottom(); ++y) {
        uint8_t* p = destination.data() + (static_cast<size_t>(y) * destination.width() + area.x) * 4;
        for (size_t i = 0; i < static_cast<size_t>(area.width) * 4; i += 4)
            for (size_t c = 0; c < 3; ++c)
                p[i + c] = static_cast<uint8_t>((p[i + c] * keep) >> 8);
    }
}

// The camera blur: the source blurred over "_Radius" destination pixels and
// darkened. A large radius is blurred on a smaller picture and scaled up
// smoothly. Only what a change of the source within `changed` reaches is
// worked out, each step where the next one reads: from the destination's
// part back to the smaller picture's pixels under it and the source pixels
// those are taken from.
ClipRect drawBlurPart(const Picture& source, Picture& destination, const Material& material,
                      const ClipRect& changed) {
    const int radius = static_cast<int>(std::lround(material.getFloat("_Radius")));
    ClipRect area;
    if (radius <= 0) {
        area = Graphics::blitPart(source, destination, changed).value_or(ClipRect{});
    } else {
        const int reduction = std::clamp(radius / kDetailRadius, 1, kMostReduction);
        Picture* small = TemporaryPictures::get((destination.width() + reduction - 1) / reduction,
                                                (destination.height() + reduction - 1) / reduction);
        Picture* blurred = TemporaryPictures::get(small->width(), small->height());
        const int passRadius = std::max(1, radius / reduction / 2);
        const ClipRect smallChanged = Graphics::copyReach(changed, source, *small);
        area =
            smoothScaleReach(boxBlurReach(smallChanged, passRadius, kPasses, small->width(), small->height()),
                             *blurred, destination);
        if (!area.empty()) {
            const ClipRect blurredArea = smoothScaleSource(area, *blurred, destination);
            Graphics::copy(source, *small,
                           boxBlurReach(blurredArea, passRadius, kPasses, small->width(), small->height()));
            boxBlur(*small, *blurred, passRadius, kPasses, blurredArea);
            smoothScale(*blurred, destination, area);
        }
        TemporaryPictures::release(blurred);
        TemporaryPictures::release(small);
    }
    darken(destination, material, area);
    return area;
}

const bool registered = Shaders::add(
    "Story/Camera Blur",
    [](const Picture& source, Picture& destination, const Material& material) {
        drawBlurPart(source, destination, material, {0, 0, source.width(), source.height()});
    },
    &drawBlurPart);
} // namespace
