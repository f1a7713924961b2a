#pragma once

#include "engine/device/DeviceResult.h"
#include "engine/res/Texture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

// Picture files through SDL_image: any format it reads in, PNG out.
namespace ImageFile {

// Decodes a picture into RGBA pixels, rows from the top down. With a fit size,
// a larger picture is scaled down to at most fitWidth x fitHeight pixels, so
// that only the pixels it is drawn with are kept.
DeviceResult<std::shared_ptr<Texture>> load(const std::filesystem::path& file, std::string name,
                                            int fitWidth = 0, int fitHeight = 0);

// Writes width * height RGBA pixels (rows from the top down) as a PNG file.
DeviceStatus savePng(const std::filesystem::path& file, int width, int height, std::span<const uint8_t> rgba);

} // namespace ImageFile
