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

ClipRect widened(const ClipRect& rect, int dx, int dy, int width, int height) {
    return ClipRect{rect.x - dx, rect.y - dy, rect.width + 2 * dx, rect.height + 2 * dy}.intersection(
        {0, 0, width, height});
}

// One pass along rows, written within `area`: the input is read within `area`
// widened by the radius along its rows. Both are pictures of width x height.
void blurRows(const uint8_t* in, uint8_t* out, int width, int radius, const ClipRect& area) {
    const uint32_t scale = boxScale(radius);
    for (int y = area.y; y < area.bottom(); ++y) {
        const uint8_t* row = in + static_cast<size_t>(y) * width * 4;
        uint8_t* target = out + static_cast<size_t>(y) * width * 4;
        auto at = [&](int x) { return row + static_cast<size_t>(std::clamp(x, 0, width - 1)) * 4; };
        uint32_t r = 0, g = 0, b = 0, a = 0;
        for (int x = area.x - radius; x <= area.x + radius; ++x) {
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
            r += static_cast<uint32_t>(entering[0]) - leaving[0];
            g += static_cast<uint32_t>(entering[1]) - leaving[1];
            b += static_cast<uint32_t>(entering[2]) - leaving[2];
            a += static_cast<uint32_t>(entering[3]) - leaving[3];
        };
        // Clamped lookups only near the edges.
        const int safeFrom = std::clamp(radius, area.x, area.right());
        const int safeTo = std::clamp(width - radius - 1, safeFrom, area.right());
        int x = area.x;
        for (; x < safeFrom; ++x)
            step(x, at(x - radius), at(x + radius + 1));
        for (; x < safeTo; ++x)
            step(x, row + static_cast<size_t>(x - radius) * 4, row + static_cast<size_t>(x + radius + 1) * 4);
        for (; x < area.right(); ++x)
            step(x, at(x - radius), at(x + radius + 1));
    }
}

// One pass along columns, whole rows of `area` at a time: one running sum per
// channel of every column. The input is read within `area` widened by the
// radius along its columns.
void blurColumns(const uint8_t* in, uint8_t* out, int width, int height, int radius, const ClipRect& area) {
    const uint32_t scale = boxScale(radius);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t first = static_cast<size_t>(area.x) * 4;
    const size_t bytes = static_cast<size_t>(area.width) * 4;
    auto row = [&](int y) {
        return in + static_cast<size_t>(std::clamp(y, 0, height - 1)) * rowBytes + first;
    };
    static std::vector<uint32_t> sums;
    sums.assign(bytes, 0);
    uint32_t* sum = sums.data();
    for (int y = area.y - radius; y <= area.y + radius; ++y) {
        const uint8_t* r = row(y);
        for (size_t i = 0; i < bytes; ++i)
            sum[i] += r[i];
    }
    for (int y = area.y; y < area.bottom(); ++y) {
        uint8_t* target = out + static_cast<size_t>(y) * rowBytes + first;
        const uint8_t* leaving = row(y - radius);
        const uint8_t* entering = row(y + radius + 1);
        for (size_t i = 0; i < bytes; ++i) {
            target[i] = average(sum[i], scale);
            sum[i] += static_cast<uint32_t>(entering[i]) - leaving[i];
        }
    }
}
} // namespace

ClipRect boxBlurReach(const ClipRect& changed, int radius, int passes, int width, int height) {
    if (changed.empty())
        return {};
    const int reach = std::max(radius, 0) * std::max(passes, 0);
    return widened(changed, reach, reach, width, height);
}

// Each pass is worked out only where the passes after it read: the area,
// widened by the radius once more for every step before the last.
void boxBlur(const Picture& source, Picture& destination, int radius, int passes, const ClipRect& area) {
    const int width = source.width();
    const int height = source.height();
    const ClipRect target = area.intersection({0, 0, width, height});
    if (target.empty() || destination.width() != width || destination.height() != height)
        return;
    if (radius <= 0 || passes <= 0) {
        for (int y = target.y; y < target.bottom(); ++y) {
            const size_t at = (static_cast<size_t>(y) * width + target.x) * 4;
            std::copy_n(source.data() + at, static_cast<size_t>(target.width) * 4, destination.data() + at);
        }
        return;
    }
    // Steps alternate between two work pictures, the last one writes the destination.
    static std::vector<uint8_t> work[2];
    for (std::vector<uint8_t>& picture : work)
        picture.resize(source.byteSize());
    const int steps = 2 * passes;
    const uint8_t* in = source.data();
    for (int step = 0; step < steps; ++step) {
        const bool rows = step % 2 == 0;
        // Later steps reach one radius further each, rows and columns in turn.
        const int laterRows = (steps - 1 - step) / 2;
        const int laterColumns = (steps - step) / 2;
        const ClipRect stepArea = widened(target, laterRows * radius, laterColumns * radius, width, height);
        uint8_t* out = step == steps - 1 ? destination.data() : work[step % 2].data();
        if (rows)
            blurRows(in, out, width, radius, stepArea);
        else
            blurColumns(in, out, width, height, radius, stepArea);
        in = out;
    }
}
