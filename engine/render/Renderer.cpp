/*
 * Saves the picture readPixels() gives; if that fails, nothing is written.
 */
#include "engine/render/Renderer.h"

DeviceStatus Renderer::savePng(const std::filesystem::path& file) {
    DeviceResult<Picture> picture = readPixels();
    if (!picture.ok())
        return picture.error();
    return picture.value().savePng(file);
}
