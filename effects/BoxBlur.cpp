/*
 * Blurs four-channel pixels in two passes: blurRows writes into a work buffer and blurColumns
 * writes from there back into the picture. Both slide a window along and keep its sum, adding the
 * pixel that enters and subtracting the one that leaves. The buffers are static and keep their
 * memory between calls, so calls must not overlap.
 */
#include "effects/BoxBlur.h"

#include "engine/render/Picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// (sum * scale + half) >> 24 is the sum divided by the box width, rounded;
// it fits 32 bits for sums of up to 255 per pixel of the box.
uint32_t boxScale(int radius) {
    // For radius 1 the width is 3 and the scale 5,592,405; a full sum of 765 then averages to 255
    // again.
    const auto width = static_cast<uint32_t>(2 * radius + 1);
    return ((1u << 24) + width / 2) / width;
}

inline uint8_t average(uint32_t sum, uint32_t scale) {
    return static_cast<uint8_t>((sum * scale + (1u << 23)) >> 24);
}

void blurRows(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
    const uint32_t scale = boxScale(radius);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + static_cast<size_t>(y) * width * 4;
        uint8_t* target = out + static_cast<size_t>(y) * width * 4;
        auto at = [&](int x) { return row + static_cast<size_t>(std::clamp(x, 0, width - 1)) * 4; };
        uint32_t r = 0, g = 0, b = 0, a = 0;
        // The window of pixel 0. Positions left of the row clamp to its first pixel, so with
        // radius 2 that pixel counts three times.
        for (int x = -radius; x <= radius; ++x) {
            const uint8_t* p = at(x);
            r += p[0];
            g += p[1];
            b += p[2];
            a += p[3];
        }
        auto step = [&](int x, const uint8_t* leaving, const uint8_t* entering) {
            uint8_t* o = target + static_cast<size_t>(x) * 4;
            o[0] = average(r, scale);
            o[1] = average(g, scale);
            o[2] = average(b, scale);
            o[3] = average(a, scale);
            // A darker entering pixel makes the difference wrap around, but the unsigned addition
            // wraps back, so the sum stays exact.
            r += static_cast<uint32_t>(entering[0]) - leaving[0];
            g += static_cast<uint32_t>(entering[1]) - leaving[1];
            b += static_cast<uint32_t>(entering[2]) - leaving[2];
            a += static_cast<uint32_t>(entering[3]) - leaving[3];
        };
        // Clamped lookups only near the edges.
        const int safeFrom = std::min(radius, width);
        // With width 10 and radius 2 the unclamped loop runs x from 2 to 6 and reads pixels 0 to
        // 9. In a row no wider than the window it is empty.
        const int safeTo = std::max(safeFrom, width - radius - 1);
        int x = 0;
        for (; x < safeFrom; ++x)
            step(x, at(x - radius), at(x + radius + 1));
        for (; x < safeTo; ++x)
            step(x, row + static_cast<size_t>(x - radius) * 4, row + static_cast<size_t>(x + radius + 1) * 4);
        for (; x < width; ++x)
            step(x, at(x - radius), at(x + radius + 1));
    }
}

// Whole rows at a time: one running sum per channel of every column.
void blurColumns(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
    const uint32_t scale = boxScale(radius);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    auto row = [&](int y) { return in + static_cast<size_t>(std::clamp(y, 0, height - 1)) * rowBytes; };
    static std::vector<uint32_t> sums;
    sums.assign(rowBytes, 0);
    uint32_t* sum = sums.data();
    for (int y = -radius; y <= radius; ++y) {
        const uint8_t* r = row(y);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += r[i];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* target = out + static_cast<size_t>(y) * rowBytes;
        const uint8_t* leaving = row(y - radius);
        const uint8_t* entering = row(y + radius + 1);
        for (size_t i = 0; i < rowBytes; ++i) {
            // The average is taken before the window slides, since the sum still belongs to row y.
            target[i] = average(sum[i], scale);
            sum[i] += static_cast<uint32_t>(entering[i]) - leaving[i];
        }
    }
}
} // namespace

void boxBlur(Picture& picture, int radius) {
    if (radius <= 0 || picture.empty())
        return;
    // Each pass needs separate input and output: the pixel leaving the window lies behind the one
    // being written and must still have its unblurred value.
    static std::vector<uint8_t> work;
    work.resize(picture.byteSize());
    blurRows(picture.data(), work.data(), picture.width(), picture.height(), radius);
    blurColumns(work.data(), picture.data(), picture.width(), picture.height(), radius);
}
