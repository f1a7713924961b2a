#include "engine/render/ImageEffect.h"

#include "engine/render/Material.h"
#include "engine/render/Picture.h"

#include <cstring>

namespace {
// Nearest-neighbour scaling: each destination pixel takes the source pixel
// under its centre.
void scaledCopy(const Picture& source, Picture& destination) {
    if (source.width() == destination.width() && source.height() == destination.height()) {
        std::memcpy(destination.data(), source.data(), source.byteSize());
        return;
    }
    if (source.empty())
        return;
    const int width = destination.width();
    const int height = destination.height();
    for (int y = 0; y < height; ++y) {
        const int sourceY =
            static_cast<int>((static_cast<int64_t>(y) * 2 + 1) * source.height() / (2 * height));
        const uint8_t* row = source.data() + static_cast<size_t>(sourceY) * source.width() * 4;
        uint8_t* out = destination.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const int sourceX =
                static_cast<int>((static_cast<int64_t>(x) * 2 + 1) * source.width() / (2 * width));
            std::memcpy(out, row + static_cast<size_t>(sourceX) * 4, 4);
        }
    }
}
} // namespace

void Graphics::blit(const Picture& source, Picture& destination, const Material* material) {
    if (material && material->shader() && material->shader()->draw)
        material->shader()->draw(source, destination, *material);
    else
        scaledCopy(source, destination);
}
