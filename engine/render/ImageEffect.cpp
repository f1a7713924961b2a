#include "engine/render/ImageEffect.h"

#include "engine/render/Material.h"
#include "engine/render/Picture.h"

#include <cstdint>
#include <cstring>
#include <utility>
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

// The source pixel under the centre of destination pixel i, along one direction.
int sampled(int i, int destinationSize, int sourceSize) {
    return static_cast<int>((static_cast<int64_t>(i) * 2 + 1) * sourceSize / (2 * destinationSize));
}

// The destination pixels of one direction that take source pixels in
// [from, to): those grow with the destination's, so they are a run.
std::pair<int, int> takenFrom(int from, int to, int destinationSize, int sourceSize) {
    const auto firstAt = [&](int source) {
        int low = 0, high = destinationSize;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (sampled(middle, destinationSize, sourceSize) >= source)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    return {firstAt(from), firstAt(to)};
}

// Nearest-neighbour scaling within `area`: each destination pixel takes the
// source pixel under its centre. Columns are looked up once per call, and a
// destination row that takes the same source row as the one above is copied from it.
void scaledCopy(const Picture& source, Picture& destination, const ClipRect& area) {
    if (source.empty() || destination.empty())
        return;
    const ClipRect whole{0, 0, destination.width(), destination.height()};
    const ClipRect target = area.intersection(whole);
    if (target.empty())
        return;
    const bool sameSize = source.width() == destination.width() && source.height() == destination.height();
    if (sameSize && target == whole) {
        std::memcpy(destination.data(), source.data(), source.byteSize());
        return;
    }
    const int width = destination.width();
    const int height = destination.height();
    if (target == whole && width == source.width() * 2 && height == source.height() * 2) {
        doubledCopy(source, destination);
        return;
    }
    // Kept between calls: an effect that scales every frame allocates nothing.
    static std::vector<int> sourceColumns;
    sourceColumns.resize(static_cast<size_t>(target.width));
    for (int x = 0; x < target.width; ++x)
        sourceColumns[static_cast<size_t>(x)] = sampled(target.x + x, width, source.width());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t bytes = static_cast<size_t>(target.width) * 4;
    int previousSourceY = -1;
    for (int y = target.y; y < target.bottom(); ++y) {
        const int sourceY = sampled(y, height, source.height());
        uint8_t* out =
            destination.data() + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(target.x) * 4;
        if (sourceY == previousSourceY) {
            std::memcpy(out, out - rowBytes, bytes);
            continue;
        }
        previousSourceY = sourceY;
        const auto* row = reinterpret_cast<const uint32_t*>(source.data() + static_cast<size_t>(sourceY) *
                                                                                source.width() * 4);
        for (int x = 0; x < target.width; ++x) {
            const uint32_t pixel = row[sourceColumns[static_cast<size_t>(x)]];
            std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4);
        }
    }
}
} // namespace

bool ImageEffect::OnRenderImagePart(const Picture&, Picture&, std::vector<ClipRect>&) {
    return false;
}

void Graphics::blit(const Picture& source, Picture& destination, const Material* material) {
    if (material && material->shader() && material->shader()->draw)
        material->shader()->draw(source, destination, *material);
    else
        scaledCopy(source, destination, {0, 0, destination.width(), destination.height()});
}

std::optional<ClipRect> Graphics::blitPart(const Picture& source, Picture& destination,
                                           const ClipRect& changed, const Material* material) {
    if (material && material->shader() && material->shader()->draw) {
        if (!material->shader()->drawPart)
            return std::nullopt;
        return material->shader()->drawPart(source, destination, *material, changed);
    }
    const ClipRect area = copyReach(changed, source, destination);
    scaledCopy(source, destination, area);
    return area;
}

void Graphics::copy(const Picture& source, Picture& destination, const ClipRect& area) {
    scaledCopy(source, destination, area);
}

ClipRect Graphics::copyReach(const ClipRect& changed, const Picture& source, const Picture& destination) {
    const ClipRect inside = changed.intersection({0, 0, source.width(), source.height()});
    if (inside.empty() || destination.empty())
        return {};
    const auto [left, right] = takenFrom(inside.x, inside.right(), destination.width(), source.width());
    const auto [top, bottom] = takenFrom(inside.y, inside.bottom(), destination.height(), source.height());
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}
