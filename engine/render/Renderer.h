#pragma once

#include "engine/device/DeviceResult.h"
#include "engine/render/Picture.h"
#include "engine/ui/Geometry.h"

#include <filesystem>
#include <vector>

class Canvas;
class Engine;

// Draws the UI into a picture of width x height pixels. A frame in which
// nothing moved, changed or animated is not drawn again: the last picture is
// kept and render() says so.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // Draws the live canvases of the engine's scene that lie in no other
    // canvas, in tree order, then runs the current camera's image effects.
    // False when nothing changed since the last frame, so nothing was drawn.
    virtual bool render(const Engine& engine) = 0;
    // The same for the given canvases only.
    virtual bool render(const std::vector<const Canvas*>& canvases) = 0;
    // Shows the picture in the window; a headless renderer finishes drawing it.
    virtual void present() = 0;
    // Makes the next render draw even if nothing changed (a window was exposed).
    virtual void invalidate() = 0;

    virtual void setClearColor(const Color& color) = 0;

    // The last picture drawn.
    virtual DeviceResult<Picture> readPixels() = 0;
    DeviceStatus savePng(const std::filesystem::path& file);
};
