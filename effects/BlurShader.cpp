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

// The camera blur: the source blurred over "_Radius" destination pixels (two
// box passes of half the radius each, which weigh the middle more than the
// edges), and darkened towards black by "_Factor" (0 to 1). A large radius is
// blurred on a smaller picture and scaled up smoothly.
void drawBlur(const Picture& source, Picture& destination, const Material& material) {
    const int radius = static_cast<int>(std::lround(material.getFloat("_Radius")));
    if (radius <= 0) {
        Graphics::blit(source, destination);
    } else {
        const int reduction = std::clamp(radius / kDetailRadius, 1, kMostReduction);
        Picture* small = TemporaryPictures::get((destination.width() + reduction - 1) / reduction,
                                                (destination.height() + reduction - 1) / reduction);
        Graphics::blit(source, *small);
        const int passRadius = std::max(1, radius / reduction / 2);
        boxBlur(*small, passRadius);
        boxBlur(*small, passRadius);
        smoothScale(*small, destination);
        TemporaryPictures::release(small);
    }
    const float factor = std::clamp(material.getFloat("_Factor"), 0.0f, 1.0f);
    if (factor <= 0)
        return;
    const auto keep = static_cast<uint32_t>(std::lround((1 - factor) * 256));
    uint8_t* p = destination.data();
    for (size_t i = 0; i < destination.byteSize(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>((p[i + c] * keep) >> 8);
}

const bool registered = Shaders::add("Story/Camera Blur", &drawBlur);
} // namespace
