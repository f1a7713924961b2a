#include "engine/res/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <mutex>

namespace {

void initialiseDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

} // namespace

namespace ImageFile {

DeviceResult<std::shared_ptr<Texture>> load(const std::filesystem::path& file, std::string name) {
    initialiseDecoders();
    SDL_Surface* decoded = IMG_Load(file.c_str());
    if (!decoded)
        return DeviceError{"cannot read the picture " + file.string() + ": " + IMG_GetError()};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba)
        return DeviceError{"cannot convert the picture " + file.string() + ": " + SDL_GetError()};
    const int width = rgba->w;
    const int height = rgba->h;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return std::make_shared<Texture>(width, height, std::move(pixels), std::move(name));
}

DeviceStatus savePng(const std::filesystem::path& file, int width, int height,
                     std::span<const uint8_t> rgba) {
    if (rgba.size() != size_t(width) * size_t(height) * 4)
        return DeviceError{"cannot write " + file.string() + ": the pixel buffer does not match the size"};
    initialiseDecoders();
    // SDL only reads the pixels here, although the surface type is not const.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return DeviceError{"cannot write " + file.string() + ": " + SDL_GetError()};
    const int status = IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    if (status != 0)
        return DeviceError{"cannot write " + file.string() + ": " + IMG_GetError()};
    return {};
}

} // namespace ImageFile
