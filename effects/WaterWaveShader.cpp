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

// The gradient texture's alpha at u (0 to 1), bilinear, clamped at the edges.
float sampleGradient(const Texture& gradient, float u) {
    const int width = gradient.width();
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width) - 0.5f;
    const int left = std::clamp(static_cast<int>(std::floor(x)), 0, width - 1);
    const int right = std::min(left + 1, width - 1);
    const float s = std::clamp(x - static_cast<float>(left), 0.0f, 1.0f);
    const auto& pixels = gradient.pixels();
    const float a = pixels[static_cast<size_t>(left) * 4 + 3];
    const float b = pixels[static_cast<size_t>(right) * 4 + 3];
    return (a + (b - a) * s) / 255.0f;
}

// Destination coordinates, shifted by up to `margin` pixels either way, to
// source coordinates: entry i + margin is the source index of i, clamped.
std::vector<int> sourceIndices(int destinationSize, int sourceSize, int margin) {
    std::vector<int> indices(static_cast<size_t>(destinationSize + 2 * margin + 1));
    for (size_t i = 0; i < indices.size(); ++i) {
        const int64_t position = static_cast<int64_t>(i) - margin;
        indices[i] = static_cast<int>(std::clamp<int64_t>(
            (position * 2 + 1) * sourceSize / (2 * int64_t{destinationSize}), 0, sourceSize - 1));
    }
    return indices;
}

struct WaveGrid {
    int margin;
    std::vector<int> sourceX;
    std::vector<int> sourceY;
    // The horizontal shift of each row and the vertical shift of each column.
    std::vector<int> rowShift;
    std::vector<int> columnShift;

    int x(int position) const {
        return sourceX[static_cast<size_t>(
            std::clamp(position + margin, 0, static_cast<int>(sourceX.size()) - 1))];
    }
    int y(int position) const {
        return sourceY[static_cast<size_t>(
            std::clamp(position + margin, 0, static_cast<int>(sourceY.size()) - 1))];
    }
};

// The gentle swell over the whole picture: rows sway sideways, columns up and down.
void drawSwell(const Picture& source, Picture& destination, const WaveGrid& grid) {
    const auto* in = reinterpret_cast<const uint32_t*>(source.data());
    const int width = destination.width();
    for (int y = 0; y < destination.height(); ++y) {
        uint8_t* out = destination.data() + static_cast<size_t>(y) * width * 4;
        const int shift = grid.rowShift[static_cast<size_t>(y)] + grid.margin;
        for (int x = 0; x < width; ++x) {
            const int sx = grid.sourceX[static_cast<size_t>(x + shift)];
            const int sy =
                grid.sourceY[static_cast<size_t>(y + grid.columnShift[static_cast<size_t>(x)] + grid.margin)];
            const uint32_t pixel = in[static_cast<size_t>(sy) * source.width() + sx];
            std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4);
        }
    }
}

// One drop's ripple: rings that spread from (x, y) (0 to 1, y up) to a radius
// that grows with its size (0 to 255) while they fade; the kind (0, 1, 2)
// sets their strength. Pixels inside the rings are pushed along the radius by
// the gradient's swing and lit or shaded with it.
void drawDrop(const Picture& source, Picture& destination, const WaveGrid& grid, const Texture& gradient,
              const Vector4& drop) {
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
        uint8_t* row = destination.data() + static_cast<size_t>(y) * width * 4;
        for (int x = left; x <= right; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centreX;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float swing = sampleGradient(gradient, 1 - distance / radius) - 0.5f;
            const float push = distance > 0 ? 2 * swing * strength / distance : 0;
            const int px =
                x + static_cast<int>(std::lround(dx * push)) + grid.rowShift[static_cast<size_t>(y)];
            const int py =
                y + static_cast<int>(std::lround(dy * push)) + grid.columnShift[static_cast<size_t>(x)];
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
    const int width = destination.width();
    const int height = destination.height();
    const float time = material.getFloat("_TimeX");
    const float amplitude = 0.006f * static_cast<float>(width);
    WaveGrid grid;
    grid.margin = static_cast<int>(std::ceil(amplitude)) + 1;
    grid.sourceX = sourceIndices(width, source.width(), grid.margin);
    grid.sourceY = sourceIndices(height, source.height(), grid.margin);
    grid.rowShift.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        grid.rowShift[static_cast<size_t>(y)] = static_cast<int>(
            std::lround(amplitude * std::sin(kTwoPi * 3 * static_cast<float>(y) / static_cast<float>(height) +
                                             2 * time)));
    grid.columnShift.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        grid.columnShift[static_cast<size_t>(x)] = static_cast<int>(
            std::lround(amplitude * std::sin(kTwoPi * 2 * static_cast<float>(x) / static_cast<float>(width) +
                                             1.5f * time)));
    drawSwell(source, destination, grid);
    const auto gradient = material.getTexture("_GradTex");
    if (!gradient || gradient->width() <= 0)
        return;
    for (const char* name : {"Coord1", "Coord2", "Coord3", "Coord4"})
        drawDrop(source, destination, grid, *gradient, material.getVector(name));
}

const bool registered = Shaders::add("Story/Water Wave", &drawWave);
} // namespace
