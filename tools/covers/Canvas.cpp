/*
 * Parses hex colours and paints into a 32-bit SDL surface whose bytes run red, green, blue, alpha.
 * The constructor fills it with opaque black, and fillGradient and blend write just the three
 * colour bytes of a pixel, so alpha stays 255. paint turns a coverage function into blend calls,
 * while glyph drawing calls blend directly. valid() must hold before anything is drawn, as width()
 * and height() read the surface.
 */
#include "tools/covers/Canvas.h"

#include <SDL_image.h>
#include <algorithm>
#include <cstdio>

std::optional<Rgb> parseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 1, "%6x", &value) != 1)
        return std::nullopt;
    // Each cast keeps the low eight bits: "#1E2840" gives 0x1E2840, and the shifts leave 0x1E,
    // 0x28 and 0x40.
    return Rgb{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

Canvas::Canvas(int width, int height)
    : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)) {
    if (m_surface)
        SDL_FillRect(m_surface, nullptr, SDL_MapRGBA(m_surface->format, 0, 0, 0, 255));
}

Canvas::~Canvas() {
    SDL_FreeSurface(m_surface);
}

void Canvas::fillGradient(Rgb top, Rgb bottom) {
    // An ordered dither of under one step keeps dark gradients from showing bands.
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    auto* pixels = static_cast<uint8_t*>(m_surface->pixels);
    for (int y = 0; y < height(); ++y) {
        const float t = height() > 1 ? float(y) / float(height() - 1) : 0.0f;
        for (int x = 0; x < width(); ++x) {
            // Runs from about 0.03 to 0.97, and the cast below truncates: a level of 10.25 becomes
            // 11 on 4 of 16 pixels, while a whole level stays put, so two equal colours give a
            // flat field.
            const float dither = (kBayer[y % 4][x % 4] + 0.5f) / 16.0f;
            const auto mix = [t, dither](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::clamp(a + (b - a) * t + dither, 0.0f, 255.0f));
            };
            uint8_t* pixel = pixels + y * m_surface->pitch + x * 4;
            pixel[0] = mix(top.r, bottom.r);
            pixel[1] = mix(top.g, bottom.g);
            pixel[2] = mix(top.b, bottom.b);
        }
    }
}

void Canvas::blend(int x, int y, Rgb ink, float amount) {
    // Pixels off the picture are dropped, so a glyph may hang over its edges.
    if (x < 0 || y < 0 || x >= width() || y >= height() || amount <= 0.0f)
        return;
    amount = std::min(amount, 1.0f);
    auto* pixel = static_cast<uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
    const auto mix = [amount](uint8_t under, uint8_t over) {
        return static_cast<uint8_t>(under + (over - under) * amount + 0.5f);
    };
    pixel[0] = mix(pixel[0], ink.r);
    pixel[1] = mix(pixel[1], ink.g);
    pixel[2] = mix(pixel[2], ink.b);
}

void Canvas::paint(const PixelBox& box, const Coverage& coverage, Rgb ink, float opacity) {
    // The clipping also bounds shapes whose box is far larger than the picture, such as a wave.
    const int top = std::max(box.top, 0), bottom = std::min(box.bottom, height());
    const int left = std::max(box.left, 0), right = std::min(box.right, width());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            blend(x, y, ink, coverage(x, y) * opacity);
}

void Canvas::place(const Canvas& picture, int x, int y) {
    SDL_Rect target{x, y, picture.width(), picture.height()};
    SDL_BlitSurface(picture.m_surface, nullptr, m_surface, &target);
}

bool Canvas::save(const std::filesystem::path& file) const {
    return IMG_SavePNG(m_surface, file.c_str()) == 0;
}
