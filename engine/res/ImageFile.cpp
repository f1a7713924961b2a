/*
 * Turns picture files into textures, and pixel buffers into PNG files. Loading reads the whole
 * file into memory, decodes it, converts it to RGBA, shrinks it if asked, and copies the rows into
 * one packed buffer for the texture. Saving goes the other way: the caller's pixels are wrapped in
 * a surface, encoded into a string through a custom stream, and written out as finished bytes. SDL
 * surfaces are raw pointers here, so each step frees the one it replaces.
 */
#include "engine/res/ImageFile.h"

#include "engine/device/DurableFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// Far above any picture the app draws: a 4096 x 4096 PNG without compression is 64 MiB.
constexpr size_t pictureLimit = 64 * 1024 * 1024;

void initialiseDecoders() {
    // Threads that arrive together wait until the first has finished, so no decode starts before
    // the set-up is done.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// An SDL stream that appends whatever is written to it to a string.
SDL_RWops* openStringSink(std::string& out) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream)
        return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    // The stream keeps only this pointer, so the string must outlive the stream.
    stream->hidden.unknown.data1 = &out;
    stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // SDL counts written objects, not bytes, so the result is `count` although size * count
        // bytes were appended.
        return count;
    };
    stream->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

// Frees `source`; null when the scaled copy cannot be made.
SDL_Surface* scaledDown(SDL_Surface* source, int width, int height) {
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // The stretch needs both surfaces in the same 32-bit format, so the source must be RGBA32
    // already. Null rectangles stand for the whole surfaces.
    if (scaled && SDL_SoftStretchLinear(source, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        scaled = nullptr;
    }
    SDL_FreeSurface(source);
    return scaled;
}

} // namespace

namespace ImageFile {

DeviceResult<std::shared_ptr<Texture>> load(const std::filesystem::path& file, std::string name, int fitWidth,
                                            int fitHeight) {
    initialiseDecoders();
    // Read first, so that a FIFO or a device in the picture's place never blocks the decoder.
    const DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file, pictureLimit);
    if (!bytes.ok())
        return bytes.error();
    // A result that is ok but holds no value means that the file does not exist.
    if (!bytes.value())
        return DeviceError{"cannot read the picture " + file.string() + ": there is no such file"};
    // The final 1 makes SDL_image close the stream, also on failure. The stream only borrows the
    // memory, so `bytes` has to live until the decode is over.
    SDL_Surface* decoded =
        IMG_Load_RW(SDL_RWFromConstMem(bytes.value()->data(), static_cast<int>(bytes.value()->size())), 1);
    if (!decoded)
        return DeviceError{"cannot read the picture " + file.string() + ": " + IMG_GetError()};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba)
        return DeviceError{"cannot convert the picture " + file.string() + ": " + SDL_GetError()};
    // Each side is limited on its own and never enlarged: a 400 x 100 picture with a fit of 200 x
    // 200 becomes 200 x 100. A fit side of zero or less keeps the full size.
    if (fitWidth > 0 && fitHeight > 0 && (fitWidth < rgba->w || fitHeight < rgba->h))
        rgba = scaledDown(rgba, std::min(fitWidth, rgba->w), std::min(fitHeight, rgba->h));
    if (!rgba)
        return DeviceError{"cannot scale the picture " + file.string() + ": " + SDL_GetError()};
    const int width = rgba->w;
    const int height = rgba->h;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    SDL_LockSurface(rgba);
    // A surface row may be padded, so its pitch can exceed width * 4. Copying row by row leaves
    // the padding out.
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
    // The surface borrows the caller's pixels; freeing it later does not free them.
    if (!surface)
        return DeviceError{"cannot write " + file.string() + ": " + SDL_GetError()};
    // The PNG is built in memory first, so a failed encoding returns before the file is touched.
    std::string png;
    SDL_RWops* sink = openStringSink(png);
    const int status = sink ? IMG_SavePNG_RW(surface, sink, 1) : -1;
    SDL_FreeSurface(surface);
    if (status != 0)
        return DeviceError{"cannot write " + file.string() + ": " + IMG_GetError()};
    return DurableFile::overwrite(file, png);
}

} // namespace ImageFile
