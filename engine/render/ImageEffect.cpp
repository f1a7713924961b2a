#include "engine/render/ImageEffect.h"

#include "engine/render/Material.h"
#include "engine/render/Picture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Each pixel twice along its row, each row twice, both rows written from the
// same registers. Written so that the loop over pixels vectorises.
void doubledCopy(const Picture& source, Picture& destination) {
    const size_t rowBytes = static_cast<size_t>(destination.width()) * 4;
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* __restrict in = source.data() + static_cast<size_t>(y) * width * 4;
        uint8_t* __restrict upper = destination.data() + static_cast<size_t>(y) * 2 * rowBytes;
        uint8_t* __restrict lower = upper + rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, in + static_cast<size_t>(x) * 4, 4);
            const uint64_t twice = pixel | (uint64_t{pixel} << 32);
            std::memcpy(upper + static_cast<size_t>(x) * 8, &twice, 8);
            std::memcpy(lower + static_cast<size_t>(x) * 8, &twice, 8);
        }
    }
}

// Nearest-neighbour scaling: each destination pixel takes the source pixel
// under its centre. Columns are looked up once per call, and a destination
// row that takes the same source row as the one above is copied from it.
void scaledCopy(const Picture& source, Picture& destination) {
    if (source.width() == destination.width() && source.height() == destination.height()) {
        std::memcpy(destination.data(), source.data(), source.byteSize());
        return;
    }
    if (source.empty() || destination.empty())
        return;
    const int width = destination.width();
    const int height = destination.height();
    if (width == source.width() * 2 && height == source.height() * 2) {
        doubledCopy(source, destination);
        return;
    }
    // Kept between calls: an effect that scales every frame allocates nothing.
    static std::vector<int> sourceColumns;
    sourceColumns.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        sourceColumns[static_cast<size_t>(x)] =
            static_cast<int>((static_cast<int64_t>(x) * 2 + 1) * source.width() / (2 * width));
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    int previousSourceY = -1;
    for (int y = 0; y < height; ++y) {
        const int sourceY =
            static_cast<int>((static_cast<int64_t>(y) * 2 + 1) * source.height() / (2 * height));
        uint8_t* out = destination.data() + static_cast<size_t>(y) * rowBytes;
        if (sourceY == previousSourceY) {
            std::memcpy(out, out - rowBytes, rowBytes);
            continue;
        }
        previousSourceY = sourceY;
        const auto* row = reinterpret_cast<const uint32_t*>(source.data() + static_cast<size_t>(sourceY) *
                                                                                source.width() * 4);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[sourceColumns[static_cast<size_t>(x)]];
            std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4);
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
