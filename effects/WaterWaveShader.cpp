#include "engine/render/Material.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"
#include "engine/res/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// std::lround for the small values of pixel offsets, without the library call.
int roundHalfAway(float value) {
    const int whole = static_cast<int>(value);
    const float rest = value - static_cast<float>(whole);
    return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

// Destination coordinates, shifted by up to `margin` pixels either way, to
// source coordinates: entry i + margin is the source index of i, clamped.
void fillSourceIndices(std::vector<int>& indices, int destinationSize, int sourceSize, int margin) {
    indices.resize(static_cast<size_t>(destinationSize + 2 * margin + 1));
    for (size_t i = 0; i < indices.size(); ++i) {
        const int64_t position = static_cast<int64_t>(i) - margin;
        indices[i] = static_cast<int>(std::clamp<int64_t>(
            (position * 2 + 1) * sourceSize / (2 * int64_t{destinationSize}), 0, sourceSize - 1));
    }
}

// A short copy of whole pixels, in 16-byte pieces, the last one overlapping
// the one before: cheaper than a library call for the length of a run.
void copyPixels(uint8_t* __restrict out, const uint8_t* __restrict in, size_t bytes) {
    if (bytes < 16) {
        for (size_t i = 0; i < bytes; i += 4)
            std::memcpy(out + i, in + i, 4);
        return;
    }
    for (size_t i = 0; i + 16 < bytes; i += 16)
        std::memcpy(out + i, in + i, 16);
    std::memcpy(out + bytes - 16, in + bytes - 16, 16);
}

// Columns next to each other that the swell moves up or down by the same amount.
struct ColumnRun {
    int first;
    int end;
    int shift;
};

// The tables of one frame. They are kept between frames (main thread only),
// so that a steady frame allocates nothing.
struct WaveGrid {
    int margin = 0;
    std::vector<int> sourceX;
    std::vector<int> sourceY;
    // Entries of sourceX from identityFrom up to identityTo are i - margin:
    // source and destination columns match, so spans there copy whole.
    int identityFrom = 0;
    int identityTo = 0;
    // The horizontal shift of each row and the vertical shift of each column.
    std::vector<int> rowShift;
    std::vector<int> columnShift;
    std::vector<ColumnRun> runs;

    int x(int position) const {
        return sourceX[static_cast<size_t>(
            std::clamp(position + margin, 0, static_cast<int>(sourceX.size()) - 1))];
    }
    int y(int position) const {
        return sourceY[static_cast<size_t>(
            std::clamp(position + margin, 0, static_cast<int>(sourceY.size()) - 1))];
    }
};

void buildGrid(WaveGrid& grid, const Picture& source, int width, int height, float time) {
    const float amplitude = 0.006f * static_cast<float>(width);
    grid.margin = static_cast<int>(std::ceil(amplitude)) + 1;
    fillSourceIndices(grid.sourceX, width, source.width(), grid.margin);
    fillSourceIndices(grid.sourceY, height, source.height(), grid.margin);
    const auto identity = [&](size_t i) { return grid.sourceX[i] == static_cast<int>(i) - grid.margin; };
    size_t from = 0;
    while (from < grid.sourceX.size() && !identity(from))
        ++from;
    size_t to = from;
    while (to < grid.sourceX.size() && identity(to))
        ++to;
    grid.identityFrom = static_cast<int>(from);
    grid.identityTo = static_cast<int>(to);

    grid.rowShift.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        grid.rowShift[static_cast<size_t>(y)] = static_cast<int>(
            std::lround(amplitude * std::sin(kTwoPi * 3 * static_cast<float>(y) / static_cast<float>(height) +
                                             2 * time)));
    grid.columnShift.resize(static_cast<size_t>(width));
    grid.runs.clear();
    for (int x = 0; x < width; ++x) {
        const int shift = static_cast<int>(
            std::lround(amplitude * std::sin(kTwoPi * 2 * static_cast<float>(x) / static_cast<float>(width) +
                                             1.5f * time)));
        grid.columnShift[static_cast<size_t>(x)] = shift;
        if (grid.runs.empty() || grid.runs.back().shift != shift)
            grid.runs.push_back({x, x + 1, shift});
        else
            grid.runs.back().end = x + 1;
    }
}

// The gentle swell over the whole picture: rows sway sideways, columns up and
// down. Every run of columns with one vertical shift reads one source row.
// Bands of rows are done run by run, so that the copies of one run, all of a
// length, follow each other while the band stays in the cache.
void drawSwell(const Picture& source, Picture& destination, const WaveGrid& grid) {
    constexpr int kBand = 16;
    const int width = destination.width();
    const int height = destination.height();
    for (int bandTop = 0; bandTop < height; bandTop += kBand) {
        const int bandEnd = std::min(height, bandTop + kBand);
        for (const ColumnRun& run : grid.runs) {
            const auto length = static_cast<size_t>(run.end - run.first) * 4;
            for (int y = bandTop; y < bandEnd; ++y) {
                uint8_t* out = destination.data() + (static_cast<size_t>(y) * width + run.first) * 4;
                const uint8_t* in =
                    source.data() +
                    static_cast<size_t>(grid.sourceY[static_cast<size_t>(y + run.shift + grid.margin)]) *
                        source.width() * 4;
                // Index into sourceX of column x: x + shift.
                const int shift = grid.rowShift[static_cast<size_t>(y)] + grid.margin;
                if (run.first + shift >= grid.identityFrom && run.end + shift <= grid.identityTo) {
                    copyPixels(out, in + static_cast<size_t>(run.first + shift - grid.margin) * 4, length);
                    continue;
                }
                for (int x = run.first; x < run.end; ++x)
                    std::memcpy(out + static_cast<size_t>(x - run.first) * 4,
                                in + static_cast<size_t>(grid.sourceX[static_cast<size_t>(x + shift)]) * 4,
                                4);
            }
        }
    }
}

// One row of a ripple, worked out in passes over plain arrays: the first
// (distances and gradient positions) vectorises, the others look up the
// gradient and the source pixels. Kept between frames like the grid.
struct RippleRow {
    std::vector<float> distance;
    std::vector<float> gradientPosition;
};

// One drop's ripple: rings that spread from (x, y) (0 to 1, y up) to a radius
// that grows with its size (0 to 255) while they fade; the kind (0, 1, 2)
// sets their strength. Pixels inside the rings are pushed along the radius by
// the gradient's swing and lit or shaded with it.
void drawDrop(const Picture& source, Picture& destination, const WaveGrid& grid, const Texture& gradient,
              const Vector4& drop, RippleRow& work) {
    const float size = drop[2];
    if (drop[3] < 0 || size <= 0 || size >= 255)
        return;
    const int width = destination.width();
    const int height = destination.height();
    const float radius = size / 255.0f * 0.22f * static_cast<float>(width);
    if (radius < 1)
        return;
    const float strength = (0.6f + 0.4f * drop[3]) * (1 - size / 255.0f) * 0.03f * static_cast<float>(width);
    const float centreX = drop[0] * static_cast<float>(width);
    const float centreY = (1 - drop[1]) * static_cast<float>(height);
    const int gradientWidth = gradient.width();
    const uint8_t* levels = gradient.pixels().data() + 3;
    const auto* in = reinterpret_cast<const uint32_t*>(source.data());
    const int top = std::max(0, static_cast<int>(std::floor(centreY - radius)));
    const int bottom = std::min(height - 1, static_cast<int>(std::ceil(centreY + radius)));
    for (int y = top; y <= bottom; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - centreY;
        const float span = radius * radius - dy * dy;
        if (span <= 0)
            continue;
        const float half = std::sqrt(span);
        const int left = std::max(0, static_cast<int>(std::ceil(centreX - half - 0.5f)));
        const int right = std::min(width - 1, static_cast<int>(std::floor(centreX + half - 0.5f)));
        if (right < left)
            continue;
        const auto count = static_cast<size_t>(right - left + 1);
        work.distance.resize(count);
        work.gradientPosition.resize(count);
        float* __restrict distances = work.distance.data();
        float* __restrict positions = work.gradientPosition.data();
        for (size_t i = 0; i < count; ++i) {
            const float dx = static_cast<float>(left + static_cast<int>(i)) + 0.5f - centreX;
            const float distance = std::sqrt(dx * dx + dy * dy);
            distances[i] = distance;
            // The gradient's texel coordinate at 1 - distance / radius, clamped.
            positions[i] =
                std::clamp(1 - distance / radius, 0.0f, 1.0f) * static_cast<float>(gradientWidth) - 0.5f;
        }
        const int rowShift = grid.rowShift[static_cast<size_t>(y)];
        uint8_t* row = destination.data() + static_cast<size_t>(y) * width * 4;
        for (size_t i = 0; i < count; ++i) {
            const int x = left + static_cast<int>(i);
            const float dx = static_cast<float>(x) + 0.5f - centreX;
            const float distance = distances[i];
            // Bilinear between two texels; positions from -0.5 truncate to the first.
            const float position = positions[i];
            const int first = std::clamp(static_cast<int>(position), 0, gradientWidth - 1);
            const int second = std::min(first + 1, gradientWidth - 1);
            const float blend = std::clamp(position - static_cast<float>(first), 0.0f, 1.0f);
            const float a = levels[static_cast<size_t>(first) * 4];
            const float b = levels[static_cast<size_t>(second) * 4];
            const float swing = (a + (b - a) * blend) / 255.0f - 0.5f;
            const float push = distance > 0 ? 2 * swing * strength / distance : 0;
            const int px = x + roundHalfAway(dx * push) + rowShift;
            const int py = y + roundHalfAway(dy * push) + grid.columnShift[static_cast<size_t>(x)];
            const uint32_t pixel = in[static_cast<size_t>(grid.y(py)) * source.width() + grid.x(px)];
            uint8_t rgba[4];
            std::memcpy(rgba, &pixel, 4);
            const float light = 1 + 0.35f * swing;
            for (int c = 0; c < 3; ++c)
                rgba[c] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(rgba[c]) * light));
            std::memcpy(row + static_cast<size_t>(x) * 4, rgba, 4);
        }
    }
}

// The water wave: a swell that moves with "_TimeX", and the ripples of the
// drops "Coord1" to "Coord4" shaped by the gradient "_GradTex".
void drawWave(const Picture& source, Picture& destination, const Material& material) {
    if (source.empty() || destination.empty())
        return;
    static WaveGrid grid;
    static RippleRow ripple;
    buildGrid(grid, source, destination.width(), destination.height(), material.getFloat("_TimeX"));
    drawSwell(source, destination, grid);
    const auto gradient = material.getTexture("_GradTex");
    if (!gradient || gradient->width() <= 0)
        return;
    for (const char* name : {"Coord1", "Coord2", "Coord3", "Coord4"})
        drawDrop(source, destination, grid, *gradient, material.getVector(name), ripple);
}

const bool registered = Shaders::add("Story/Water Wave", &drawWave);
} // namespace
