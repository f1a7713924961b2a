#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/Picture.h"
#include "engine/render/Shaders.h"
#include "engine/render/TemporaryPictures.h"
#include "engine/res/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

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
    int width = 0;
    int height = 0;
    // The horizontal shift of each row and the vertical shift of each column.
    std::vector<int> rowShift;
    std::vector<int> columnShift;
    std::vector<ColumnRun> runs;

    int x(int position) const { return std::clamp(position, 0, width - 1); }
    int y(int position) const { return std::clamp(position, 0, height - 1); }
};

void buildGrid(WaveGrid& grid, int width, int height, float time) {
    grid.width = width;
    grid.height = height;
    const float amplitude = 0.006f * static_cast<float>(width);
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
                const uint8_t* in = source.data() + static_cast<size_t>(grid.y(y + run.shift)) * width * 4;
                const int shift = grid.rowShift[static_cast<size_t>(y)];
                if (run.first + shift >= 0 && run.end + shift <= width) {
                    copyPixels(out, in + static_cast<size_t>(run.first + shift) * 4, length);
                    continue;
                }
                // Near the edges the row repeats its end pixels.
                for (int x = run.first; x < run.end; ++x)
                    std::memcpy(out + static_cast<size_t>(x - run.first) * 4,
                                in + static_cast<size_t>(grid.x(x + shift)) * 4, 4);
            }
        }
    }
}

// The work rows of the drops, kept between frames like the grid.
struct RippleWork {
    // By squared distance from the centre, in kDistanceSteps steps up to the
    // radius: the push along the radius over the distance (outwards) and the
    // light of the four bytes of a pixel, 128 for unchanged, 128 on alpha.
    std::vector<float> pushOverDistance;
    std::vector<uint64_t> lightByDistance;
    // For each block sideways from the centre, in one row of blocks of the
    // ripple: the pull outwards in x and y, and the light.
    std::vector<int> pullX;
    std::vector<int> pullY;
    std::vector<uint64_t> light;
    // The light of each byte of two destination rows, 128 on alpha.
    std::vector<uint16_t> byteLight;
};

// Steps of the squared distance are finest at the rim, where the rings are
// closest together; near the centre the gradient is flat.
constexpr int kDistanceSteps = 1024;

// Scales the colour channels of a span of pixels by their lights, alpha kept.
void lightSpan(uint8_t* __restrict pixels, const uint16_t* __restrict lights, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        const auto value = static_cast<uint16_t>(static_cast<uint16_t>(pixels[i] * lights[i]) >> 7);
        pixels[i] = static_cast<uint8_t>(value > 255 ? 255 : value);
    }
}

// The gradient's swing (-0.5 to 0.5) at 1 - distance / radius, bilinear
// between two texels; positions from -0.5 truncate to the first.
float swingAt(const Texture& gradient, float distance, float radius) {
    const int gradientWidth = gradient.width();
    const uint8_t* levels = gradient.pixels().data() + 3;
    const float position =
        std::clamp(1 - distance / radius, 0.0f, 1.0f) * static_cast<float>(gradientWidth) - 0.5f;
    const int first = std::clamp(static_cast<int>(position), 0, gradientWidth - 1);
    const int second = std::min(first + 1, gradientWidth - 1);
    const float blend = std::clamp(position - static_cast<float>(first), 0.0f, 1.0f);
    const float a = levels[static_cast<size_t>(first) * 4];
    const float b = levels[static_cast<size_t>(second) * 4];
    return (a + (b - a) * blend) / 255.0f - 0.5f;
}

// One drop's ripple: rings that spread from (x, y) (0 to 1, y up) to a radius
// that grows with its size (0 to 255) while they fade; the kind (0, 1, 2)
// sets their strength. Pixels inside the rings are pushed along the radius by
// the gradient's swing and lit or shaded with it.
// The push and light change slowly across the rings, so they are worked out
// for blocks of 2 x 2 pixels, each copied from a 2 x 2 block of the source:
// the centre is taken at the block corner nearest to it, so that one quarter
// of the ripple, mirrored, serves all four. The swing is looked up by distance.
void drawDrop(const Picture& source, Picture& destination, const WaveGrid& grid, const Texture& gradient,
              const Vector4& drop, RippleWork& work) {
    const float size = drop[2];
    const int width = destination.width();
    const int height = destination.height();
    if (drop[3] < 0 || size <= 0 || size >= 255 || gradient.width() <= 0 || width < 2 || height < 2)
        return;
    const float radius = size / 255.0f * 0.22f * static_cast<float>(width);
    if (radius < 1)
        return;
    const float strength = (0.6f + 0.4f * drop[3]) * (1 - size / 255.0f) * 0.03f * static_cast<float>(width);
    // The centre in blocks: the corner between blocks centreX - 1 and centreX.
    const int centreX = static_cast<int>(std::lround(drop[0] * static_cast<float>(width) / 2));
    const int centreY = static_cast<int>(std::lround((1 - drop[1]) * static_cast<float>(height) / 2));
    const int blocksWide = width / 2;
    const int blocksHigh = height / 2;

    const float stepsPerSquare = static_cast<float>(kDistanceSteps) / (radius * radius);
    work.pushOverDistance.resize(kDistanceSteps + 1);
    work.lightByDistance.resize(kDistanceSteps + 1);
    for (int step = 0; step <= kDistanceSteps; ++step) {
        const float distance = std::sqrt((static_cast<float>(step) + 0.5f) / stepsPerSquare);
        const float swing = swingAt(gradient, distance, radius);
        work.pushOverDistance[static_cast<size_t>(step)] = 2 * swing * strength / distance;
        const auto light = static_cast<uint64_t>((1 + 0.35f * swing) * 128 + 0.5f);
        work.lightByDistance[static_cast<size_t>(step)] =
            light | (light << 16) | (light << 32) | (uint64_t{128} << 48);
    }

    const auto* in = reinterpret_cast<const uint32_t*>(source.data());
    auto* out = reinterpret_cast<uint32_t*>(destination.data());
    const auto rowPixels = static_cast<size_t>(width);
    work.byteLight.resize(rowPixels * 8);
    uint16_t* lights = work.byteLight.data();
    // Plain pointers: the compiler cannot tell that the stores into the
    // picture leave the tables alone, and would reload them per block.
    const int* __restrict columnShift = grid.columnShift.data();
    const int* __restrict rowShifts = grid.rowShift.data();
    for (int down = 0;; ++down) {
        // Block row `down` below the centre (or above it) has its pixel centres
        // 2 * down + 1 pixels away; so does block `side` sideways.
        const float dy = static_cast<float>(2 * down + 1);
        const float span = radius * radius - dy * dy;
        if (span <= 0)
            break;
        const bool above = centreY - 1 - down >= 0 && centreY - 1 - down < blocksHigh;
        const bool below = centreY + down >= 0 && centreY + down < blocksHigh;
        if (!above && !below)
            continue;
        // Blocks less than the radius from the centre.
        const int count = static_cast<int>(std::ceil((std::sqrt(span) - 1) / 2));
        if (count <= 0)
            continue;
        work.pullX.resize(static_cast<size_t>(count));
        work.pullY.resize(static_cast<size_t>(count));
        work.light.resize(static_cast<size_t>(count));
        for (size_t side = 0; side < static_cast<size_t>(count); ++side) {
            const float dx = static_cast<float>(2 * side + 1);
            const auto step =
                std::min(static_cast<int>((dx * dx + dy * dy) * stepsPerSquare), kDistanceSteps);
            const float push = work.pushOverDistance[static_cast<size_t>(step)];
            // Rounded half away from zero, as dx and dy are positive.
            const float rounding = push < 0 ? -0.5f : 0.5f;
            work.pullX[side] = static_cast<int>(dx * push + rounding);
            work.pullY[side] = static_cast<int>(dy * push + rounding);
            work.light[side] = work.lightByDistance[static_cast<size_t>(step)];
        }
        const int left = std::max(0, centreX - count);
        const int right = std::min(blocksWide, centreX + count);
        if (right <= left)
            continue;
        const int* __restrict pullX = work.pullX.data();
        const int* __restrict pullY = work.pullY.data();
        const uint64_t* __restrict blockLights = work.light.data();
        for (const int ySign : {-1, 1}) {
            if ((ySign < 0 && !above) || (ySign > 0 && !below))
                continue;
            const int y = 2 * (ySign < 0 ? centreY - 1 - down : centreY + down);
            const int rowShift = rowShifts[y];
            uint32_t* upper = out + static_cast<size_t>(y) * rowPixels;
            // Left of the centre the pull in x points the other way.
            const auto fetch = [&](int from, int to, int xSign) {
                for (int block = from; block < to; ++block) {
                    const auto side = static_cast<size_t>(xSign < 0 ? centreX - 1 - block : block - centreX);
                    const int x = 2 * block;
                    const int px = std::clamp(x + xSign * pullX[side] + rowShift, 0, width - 2);
                    const int py = std::clamp(y + ySign * pullY[side] + columnShift[x], 0, height - 2);
                    const uint32_t* from2x2 =
                        in + static_cast<size_t>(py) * rowPixels + static_cast<size_t>(px);
                    std::memcpy(upper + x, from2x2, 8);
                    std::memcpy(upper + rowPixels + x, from2x2 + rowPixels, 8);
                    std::memcpy(lights + static_cast<size_t>(x) * 4, &blockLights[side], 8);
                    std::memcpy(lights + static_cast<size_t>(x) * 4 + 4, &blockLights[side], 8);
                }
            };
            fetch(left, std::min(right, centreX), -1);
            fetch(std::max(left, centreX), right, 1);
            const size_t first = static_cast<size_t>(left) * 8;
            const size_t bytes = static_cast<size_t>(right - left) * 8;
            lightSpan(reinterpret_cast<uint8_t*>(upper) + first, lights + first, bytes);
            lightSpan(reinterpret_cast<uint8_t*>(upper + rowPixels) + first, lights + first, bytes);
        }
    }
}

// The water wave: a swell that moves with "_TimeX", and the ripples of the
// drops "Coord1" to "Coord4" shaped by the gradient "_GradTex". Drawn at the
// source's size, and into a picture of that size first when the destination
// differs.
void drawWaveAtSize(const Picture& source, Picture& destination, const Material& material) {
    static WaveGrid grid;
    static RippleWork ripple;
    buildGrid(grid, source.width(), source.height(), material.getFloat("_TimeX"));
    drawSwell(source, destination, grid);
    const auto gradient = material.getTexture("_GradTex");
    if (!gradient)
        return;
    for (const char* name : {"Coord1", "Coord2", "Coord3", "Coord4"})
        drawDrop(source, destination, grid, *gradient, material.getVector(name), ripple);
}

void drawWave(const Picture& source, Picture& destination, const Material& material) {
    if (source.empty() || destination.empty())
        return;
    if (source.width() == destination.width() && source.height() == destination.height()) {
        drawWaveAtSize(source, destination, material);
        return;
    }
    Picture* sameSize = TemporaryPictures::get(source.width(), source.height());
    drawWaveAtSize(source, *sameSize, material);
    Graphics::blit(*sameSize, destination);
    TemporaryPictures::release(sameSize);
}

const bool registered = Shaders::add("Story/Water Wave", &drawWave);
} // namespace
