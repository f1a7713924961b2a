#include "effects/SmoothScale.h"

#include "engine/render/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
struct Tap {
    int first;
    int second;
    // Weight of the second sample, 0 to 256.
    uint32_t weight;
};

std::vector<Tap> taps(int destinationSize, int sourceSize) {
    std::vector<Tap> result(static_cast<size_t>(destinationSize));
    const float ratio = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
    for (int i = 0; i < destinationSize; ++i) {
        const float position = std::max((static_cast<float>(i) + 0.5f) * ratio - 0.5f, 0.0f);
        const int first = std::min(static_cast<int>(position), sourceSize - 1);
        result[static_cast<size_t>(i)] = {
            first, std::min(first + 1, sourceSize - 1),
            static_cast<uint32_t>(std::lround((position - static_cast<float>(first)) * 256))};
    }
    return result;
}
} // namespace

// Rows are widened first, at the source's height, and every destination row
// is then a blend of two widened rows: a loop over bytes that vectorises.
void smoothScale(const Picture& source, Picture& destination) {
    if (source.empty() || destination.empty())
        return;
    const int width = destination.width();
    const std::vector<Tap> columns = taps(width, source.width());
    const std::vector<Tap> rows = taps(destination.height(), source.height());
    const size_t wideRow = static_cast<size_t>(width) * 4;
    static std::vector<uint8_t> widened;
    widened.resize(wideRow * static_cast<size_t>(source.height()));
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* in = source.data() + static_cast<size_t>(y) * source.width() * 4;
        uint8_t* out = widened.data() + static_cast<size_t>(y) * wideRow;
        for (int x = 0; x < width; ++x) {
            const Tap& column = columns[static_cast<size_t>(x)];
            const uint8_t* left = in + static_cast<size_t>(column.first) * 4;
            const uint8_t* right = in + static_cast<size_t>(column.second) * 4;
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = static_cast<uint8_t>(
                    (left[c] * (256 - column.weight) + right[c] * column.weight + 128) >> 8);
        }
    }
    for (int y = 0; y < destination.height(); ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        const uint8_t* __restrict upper = widened.data() + static_cast<size_t>(row.first) * wideRow;
        const uint8_t* __restrict lower = widened.data() + static_cast<size_t>(row.second) * wideRow;
        uint8_t* __restrict out = destination.data() + static_cast<size_t>(y) * wideRow;
        const auto weight = static_cast<uint16_t>(row.weight);
        const auto keep = static_cast<uint16_t>(256 - row.weight);
        for (size_t i = 0; i < wideRow; ++i)
            out[i] = static_cast<uint8_t>((upper[i] * keep + lower[i] * weight + 128) >> 8);
    }
}
