#pragma once

#include <SDL.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// "#RRGGBB", or nothing.
std::optional<Rgb> parseColor(const std::string& text);

// A pixel rectangle, end exclusive.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// How much of the pixel whose top-left corner is (x, y) a shape covers, 0 to 1.
using Coverage = std::function<float(int x, int y)>;

// An opaque RGB picture that colour fields, shapes and glyphs are blended into.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool valid() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }

    // Fills the picture from `top` at its top edge to `bottom` at its bottom edge.
    void fillGradient(Rgb top, Rgb bottom);
    void blend(int x, int y, Rgb ink, float amount);
    void paint(const PixelBox& box, const Coverage& coverage, Rgb ink, float opacity);
    // Copies `picture` with its top-left corner at (x, y).
    void place(const Canvas& picture, int x, int y);

    bool save(const std::filesystem::path& file) const;

private:
    SDL_Surface* m_surface;
};
