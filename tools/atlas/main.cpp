// velnor-atlas SOURCE_FOLDER OUTPUT
//
// Packs every PNG and SVG file of SOURCE_FOLDER into OUTPUT.png (a drawing at
// the width and height its SVG gives) and describes it in
// OUTPUT.json, the atlas format that Resources::loadAtlas reads:
//
//   {"texture": "atlas1.png", "width": 256, "height": 128,
//    "sprites": [{"name": "panel", "rect": [x, y, w, h], "border": [left, bottom, right, top]}]}
//
// Sprite names are the file names without extension; rectangles are in pixels
// from the top-left corner. An optional SOURCE_FOLDER/borders.json gives
// nine-slice borders by sprite name: {"panel": [24, 24, 24, 24]}. The edge
// pixels of each sprite are repeated into its padding, so that filtered
// drawing at an edge does not pick up transparent neighbours.
#include "tools/atlas/AtlasPacker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// packRects() reserves this margin and blit() fills it, so both must use the same value, or
// sprites would write over their neighbours or past the atlas.
constexpr int padding = 2;

// The surface belongs to pack(), which frees it at its end. The border is in the order left,
// bottom, right, top and stays zero for a sprite without an entry.
struct Picture {
    SDL_Surface* surface = nullptr;
    std::array<int, 4> border{};
};

// Returns the exit status 1, so a caller can either return it directly or store it and still reach
// its clean-up.
int fail(const std::string& message) {
    std::fprintf(stderr, "velnor-atlas: %s\n", message.c_str());
    return 1;
}

// Coordinates outside the picture give the nearest edge pixel: x = -2 reads column 0. The surface
// must have 4 bytes a pixel, which pack() ensures by converting each picture to RGBA32.
uint32_t pixelAt(const SDL_Surface* surface, int x, int y) {
    x = std::clamp(x, 0, surface->w - 1);
    y = std::clamp(y, 0, surface->h - 1);
    uint32_t pixel;
    std::memcpy(&pixel, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    return pixel;
}

// Copies the picture to (x, y) of the atlas, repeating its edge pixels into the padding.
void blit(const SDL_Surface* picture, SDL_Surface* atlas, int x, int y) {
    // Runs from -2 to two pixels past the last row and column. The target stays inside the atlas
    // because packRects() places each picture at least `padding` from the border.
    for (int row = -padding; row < picture->h + padding; ++row)
        for (int column = -padding; column < picture->w + padding; ++column) {
            const uint32_t pixel = pixelAt(picture, column, row);
            std::memcpy(static_cast<uint8_t*>(atlas->pixels) + (y + row) * atlas->pitch + (x + column) * 4,
                        &pixel, 4);
        }
}

// Fills `borders` by sprite name. A missing file counts as success with no borders; on false,
// `error` holds the message.
bool readBorders(const std::filesystem::path& file, std::map<std::string, std::array<int, 4>>& borders,
                 std::string& error) {
    if (!std::filesystem::exists(file))
        return true;
    std::ifstream in(file);
    // With exceptions turned off, a syntax error yields a discarded value, which is no object
    // either, so the check below catches both cases.
    const nlohmann::json value = nlohmann::json::parse(in, nullptr, false);
    if (!value.is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    for (const auto& [name, border] : value.items()) {
        if (!border.is_array() || border.size() != 4) {
            error = file.string() + ": the border of \"" + name + "\" must be [left, bottom, right, top]";
            return false;
        }
        for (size_t i = 0; i < 4; ++i) {
            // A number written as 24.0 is refused too, as the parser reads it as floating point.
            if (!border[i].is_number_integer() || border[i].get<int>() < 0) {
                error = file.string() + ": the border of \"" + name + "\" must hold whole pixel counts";
                return false;
            }
            borders[name][i] = border[i].get<int>();
        }
    }
    return true;
}

// Returns the exit status. Once pictures are being loaded, failures go through `status` instead of
// an early return, so that the surfaces are freed at the end.
int pack(const std::filesystem::path& source, const std::filesystem::path& output) {
    std::map<std::string, std::array<int, 4>> borders;
    std::string error;
    if (!readBorders(source / "borders.json", borders, error))
        return fail(error);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.is_regular_file() &&
            (entry.path().extension() == ".png" || entry.path().extension() == ".svg"))
            files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the loading order, and with it the first error
    // reported, repeatable.
    std::sort(files.begin(), files.end());
    if (files.empty())
        return fail("no PNG or SVG files in " + source.string());

    std::map<std::string, Picture> pictures;
    std::vector<PackedRect> rects;
    int status = 0;
    for (const auto& file : files) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        // The conversion made its own copy, so the loaded surface can go at once. Freeing null
        // does nothing, which covers a failed load.
        SDL_FreeSurface(loaded);
        if (!rgba) {
            status = fail("cannot read " + file.string() + ": " + IMG_GetError());
            break;
        }
        const std::string name = file.stem().string();
        Picture& picture = pictures[name];
        picture.surface = rgba;
        if (const auto border = borders.find(name); border != borders.end())
            picture.border = border->second;
        rects.push_back({name, rgba->w, rgba->h});
    }
    // A border without a picture is most likely a misspelt name, so it stops the run. This is
    // skipped after a failed load, when pictures are missing only because the loop broke off.
    for (const auto& [name, border] : borders)
        if (status == 0 && !pictures.contains(name))
            status = fail(source.string() + "/borders.json names \"" + name + "\", which has no picture");

    if (status == 0) {
        const PackedAtlas atlas = packRects(std::move(rects), padding);
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, atlas.width, atlas.height, 32, SDL_PIXELFORMAT_RGBA32);
        // Space that no sprite covers stays fully transparent.
        std::memset(surface->pixels, 0, size_t(surface->pitch) * size_t(surface->h));
        nlohmann::json sprites = nlohmann::json::array();
        for (const auto& rect : atlas.rects) {
            const Picture& picture = pictures[rect.name];
            blit(picture.surface, surface, rect.x, rect.y);
            // The rectangle leaves out the padding, so the repeated edge pixels serve filtering
            // only and are not part of the sprite.
            sprites.push_back({{"name", rect.name},
                               {"rect", {rect.x, rect.y, rect.width, rect.height}},
                               {"border", picture.border}});
        }
        std::filesystem::create_directories(output.parent_path());
        // The extension is appended rather than replaced, so an output named "ui.main" gives
        // "ui.main.png" and not "ui.png".
        const std::filesystem::path png = output.string() + ".png";
        if (IMG_SavePNG(surface, png.c_str()) != 0)
            status = fail("cannot write " + png.string() + ": " + IMG_GetError());
        SDL_FreeSurface(surface);
        // Only the file name is stored, without its folder, since the picture is written next to
        // the description.
        const nlohmann::json description = {{"texture", png.filename().string()},
                                            {"width", atlas.width},
                                            {"height", atlas.height},
                                            {"sprites", sprites}};
        std::ofstream json(output.string() + ".json");
        json << description.dump(1) << "\n";
        if (status == 0 && !json)
            status = fail("cannot write " + output.string() + ".json");
    }
    // Reached after success and after a failed load alike.
    for (auto& [name, picture] : pictures)
        SDL_FreeSurface(picture.surface);
    return status;
}

} // namespace

// Exits with 2 for a wrong number of arguments, 1 when packing fails and 0 on success, so a build
// script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: velnor-atlas SOURCE_FOLDER OUTPUT\n"
                   "Packs SOURCE_FOLDER/*.png and *.svg into OUTPUT.png and OUTPUT.json.\n",
                   stderr);
        return 2;
    }
    IMG_Init(IMG_INIT_PNG);
    const int status = pack(argv[1], argv[2]);
    IMG_Quit();
    return status;
}
